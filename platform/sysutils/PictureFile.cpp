/*
 * Opens a regular file once and serves its bytes by explicit offset, directly or through a
 * QIODevice that can put other bytes in place of the file's beginning. All reads end in readAt,
 * which uses no shared file position, so several devices over one file do not disturb each other.
 * Each device shares ownership of its PictureFile and keeps it alive.
 */
#include "platform/sysutils/PictureFile.h"

#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/StreamErrors.h"

#include <QIODevice>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Reads the file at the device's position; a short read at the end is the end of the data.
class PictureFileDevice : public QIODevice {
public:
    // The replaced count is held within the file, so size() cannot turn negative.
    PictureFileDevice(std::shared_ptr<const PictureFile> file, QByteArray prefix, qint64 replaced)
        : m_file(std::move(file))
        , m_prefix(std::move(prefix))
        , m_replaced(qBound(qint64(0), replaced, m_file->size()))
    { }

    bool isSequential() const override { return false; }
    // A 1000-byte file whose first 12 bytes give way to a prefix of 20 reads as 1008.
    qint64 size() const override { return m_prefix.size() + m_file->size() - m_replaced; }

protected:
    // One read may span both parts. With a prefix of 20 replacing 12 bytes, 100 bytes asked at
    // position 10 take 10 from the prefix and 90 from file offset 20 - 20 + 12 = 12.
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 position = pos();
        qint64 done = 0;
        if (position < m_prefix.size()) {
            done = qMin(maxSize, m_prefix.size() - position);
            std::memcpy(data, m_prefix.constData() + position, size_t(done));
            position += done;
        }
        if (done == maxSize)
            return done;
        const qint64 read
            = m_file->readAt(position - m_prefix.size() + m_replaced, data + done, maxSize - done);
        // Prefix bytes already copied are delivered first; the error is returned only when there
        // are none.
        if (read < 0)
            return done > 0 ? done : -1;
        return done + read;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Must stay ahead of m_replaced, whose initialiser asks m_file for its size after the
    // parameter has been moved from.
    std::shared_ptr<const PictureFile> m_file;
    QByteArray m_prefix;
    qint64 m_replaced = 0;
};

} // namespace

std::shared_ptr<const PictureFile> PictureFile::open(const QString &path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is checked
    // on what was opened, so a file swapped for a FIFO after listing is caught too.
    UniqueFd fd(::open(FileNames::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status { };
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw fileOpenError(path);
    // Takes O_NONBLOCK off again now that the type is known; the access mode is not affected by
    // F_SETFL.
    if (::fcntl(fd.get(), F_SETFL, 0) != 0)
        throw fileOpenError(path);
    // Decoders read mostly front to back.
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Times become one count of nanoseconds: 2 s and 5 ns give 2000000005. The change time also
    // moves when a program sets the modification time back.
    const FileIdentity identity {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
        qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<const PictureFile>(new PictureFile(path, std::move(fd), identity));
}

PictureFile::PictureFile(QString path, UniqueFd fd, const FileIdentity &identity)
    : m_path(std::move(path))
    , m_fd(std::move(fd))
    , m_size(identity.size)
    , m_identity(identity)
{ }

qint64 PictureFile::readAt(qint64 offset, char *into, qint64 max) const noexcept
{
    qint64 done = 0;
    while (done < max) {
        const ssize_t read = ::pread(m_fd.get(), into + done, size_t(max - done), off_t(offset + done));
        // Interrupted before any byte arrived: the same range is asked for again.
        if (read < 0 && errno == EINTR)
            continue;
        // Bytes read before the failure are still reported, so a short count alone does not prove
        // the end of the file.
        if (read < 0)
            return done > 0 ? done : -1;
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

QByteArray PictureFile::read(qint64 offset, qint64 max) const
{
    // Sized by what the file held when opened: at size 100, offset 90 and max 50 reserve 10 bytes,
    // and an offset past the end reserves none.
    QByteArray bytes(qsizetype(qBound(qint64(0), max, qMax(qint64(0), m_size - offset))), Qt::Uninitialized);
    const qint64 read = readAt(offset, bytes.data(), bytes.size());
    // Cuts off the part that was never filled; a failed read leaves an empty array.
    bytes.truncate(qsizetype(qMax(qint64(0), read)));
    return bytes;
}

std::unique_ptr<QIODevice> PictureFile::device(
    std::shared_ptr<const PictureFile> file, QByteArray prefix, qint64 replaced)
{
    auto device = std::make_unique<PictureFileDevice>(std::move(file), std::move(prefix), replaced);
    // Unbuffered: the position the reads use is the device's own.
    device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return device;
}
