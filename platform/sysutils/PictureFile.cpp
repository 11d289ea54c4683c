/*
 * Serves a picture's bytes by offset through a descriptor that can be closed and reopened between
 * reads. Each read borrows a share of the descriptor, reopening the file by name if needed, and
 * afterwards drops it again if the file was released and no Reading is alive. The mutex guards the
 * descriptor, the released flag and the count of Readings, but is not held during the read itself,
 * so threads can read side by side. The QIODevice adds a position and an optional replacement for
 * the start of the file.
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
    // The bound uses m_file, not the moved-from parameter, and so relies on m_file being declared
    // before m_replaced. `file` must not be null.
    PictureFileDevice(std::shared_ptr<const PictureFile> file, QByteArray prefix, qint64 replaced)
        : m_file(std::move(file))
        , m_prefix(std::move(prefix))
        , m_replaced(qBound(qint64(0), replaced, m_file->size()))
    { }

    bool isSequential() const override { return false; }
    // With a prefix of 10 bytes replacing 4 of a 100-byte file the size is 106; device position 10
    // then reads file offset 10 - 10 + 4 = 4, and position 105 reads offset 99.
    qint64 size() const override { return m_prefix.size() + m_file->size() - m_replaced; }

protected:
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
        // Prefix bytes already copied are still delivered; a failure of the file then shows at the
        // next read.
        if (read < 0)
            return done > 0 ? done : -1;
        return done + read;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<const PictureFile> m_file;
    QByteArray m_prefix;
    qint64 m_replaced = 0;
};

} // namespace

namespace {

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is checked on what
// was opened, so a file swapped for a FIFO after listing is caught too.
UniqueFd openRegular(const QString &path, FileIdentity *identity)
{
    UniqueFd fd(::open(FileNames::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status { };
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(fd.get(), F_SETFL, 0) != 0)
        return {};
    // Decoders read mostly front to back.
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    *identity = {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
        qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
    return fd;
}

// The same file when it was neither replaced nor rewritten; its change time moves with a
// chmod or a new link too, which leave the bytes as they were.
bool sameContent(const FileIdentity &a, const FileIdentity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

} // namespace

std::shared_ptr<const PictureFile> PictureFile::open(const QString &path)
{
    FileIdentity identity;
    UniqueFd fd = openRegular(path, &identity);
    if (!fd.isOpen())
        throw fileOpenError(path);
    return std::shared_ptr<const PictureFile>(new PictureFile(path, std::move(fd), identity));
}

PictureFile::PictureFile(QString path, UniqueFd fd, const FileIdentity &identity)
    : m_path(std::move(path))
    , m_size(identity.size)
    , m_identity(identity)
    , m_fd(std::make_shared<UniqueFd>(std::move(fd)))
{ }

// The lock is held over the reopening, so threads arriving together share one new descriptor. The
// returned share keeps it open even if release() clears m_fd during the read. A failed attempt
// leaves m_fd empty, and the next call tries again.
std::shared_ptr<UniqueFd> PictureFile::acquire() const
{
    std::lock_guard lock(m_mutex);
    if (!m_fd) {
        FileIdentity now;
        UniqueFd fd = openRegular(m_path, &now);
        if (!fd.isOpen() || !sameContent(now, m_identity))
            return nullptr;
        m_fd = std::make_shared<UniqueFd>(std::move(fd));
    }
    return m_fd;
}

// Does nothing before release(), so an unreleased file keeps its descriptor between reads. Reads
// still going on hold shares of their own and are not cut off.
void PictureFile::letGoUnlessHeld() const
{
    std::lock_guard lock(m_mutex);
    if (m_released && m_readings == 0)
        m_fd.reset();
}

void PictureFile::release() const
{
    {
        // The inner block ends the lock before letGoUnlessHeld() takes it again: std::mutex is not
        // recursive and would deadlock.
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    letGoUnlessHeld();
}

bool PictureFile::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_fd != nullptr;
}

bool PictureFile::reachable() const
{
    const bool reached = acquire() != nullptr;
    letGoUnlessHeld();
    return reached;
}

// Only counts; the descriptor is opened by the first read if it was let go, and then stays. The
// PictureFile must outlive this object, which keeps a plain reference.
PictureFile::Reading::Reading(const PictureFile &file)
    : m_file(file)
{
    std::lock_guard lock(m_file.m_mutex);
    ++m_file.m_readings;
}

PictureFile::Reading::~Reading()
{
    {
        std::lock_guard lock(m_file.m_mutex);
        --m_file.m_readings;
    }
    m_file.letGoUnlessHeld();
}

qint64 PictureFile::readAt(qint64 offset, char *into, qint64 max) const noexcept
{
    std::shared_ptr<UniqueFd> fd;
    try {
        fd = acquire();
    } catch (...) {
        return -1;
    }
    if (!fd)
        return -1;
    qint64 done = 0;
    while (done < max) {
        // pread takes its own offset and leaves the descriptor's position alone, which lets
        // several reads share it. The loop goes on after a short read until `max` bytes are there
        // or 0 marks the end.
        const ssize_t read = ::pread(fd->get(), into + done, size_t(max - done), off_t(offset + done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            done = done > 0 ? done : -1;
            break;
        }
        if (read == 0)
            break;
        done += read;
    }
    // Dropped before letGoUnlessHeld(), so that this read's share does not keep the descriptor
    // open past that call.
    fd.reset();
    letGoUnlessHeld();
    return done;
}

QByteArray PictureFile::read(qint64 offset, qint64 max) const
{
    // Clamped to the size at opening: offset 90 and max 50 in a 100-byte file allocate 10 bytes,
    // an offset past the end none.
    QByteArray bytes(qsizetype(qBound(qint64(0), max, qMax(qint64(0), m_size - offset))), Qt::Uninitialized);
    const qint64 read = readAt(offset, bytes.data(), bytes.size());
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
