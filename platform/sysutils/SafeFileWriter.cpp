#include "platform/sysutils/SafeFileWriter.h"

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes straight to the descriptor: no buffer of its own that could fail later, and the
// first system error is kept with its number for the message.
class SafeFileWriter::FdDevice : public QIODevice {
public:
    explicit FdDevice(int fd)
        : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int failure() const { return m_errno; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_errno != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_errno = n < 0 ? errno : EIO;
                setErrorString(QString::fromLocal8Bit(std::strerror(m_errno)));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_errno = 0;
};

namespace {

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString &destination)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
    const QByteArray name = QFile::encodeName(m_destination);
    struct stat status { };
    if (::stat(name.constData(), &status) == 0 && (!S_ISREG(status.st_mode) || isReadOnlyFile(m_destination)))
        throw fileCreateError(destination);
    // A short name of our own: a long destination name must not make the temporary one too long.
    m_temporaryName = QFile::encodeName(QFileInfo(m_destination).absolutePath()) + "/.brindlewick-XXXXXX";
    m_fd = ::mkostemp(m_temporaryName.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw fileCreateError(destination);
    m_device = std::make_unique<FdDevice>(m_fd);
}

SafeFileWriter::~SafeFileWriter()
{
    if (!m_committed)
        discard();
}

QIODevice &SafeFileWriter::device()
{
    return *m_device;
}

void SafeFileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temporaryName.constData());
    }
}

void SafeFileWriter::commit()
{
    if (m_committed || m_fd < 0)
        return;
    const QByteArray name = QFile::encodeName(m_destination);
    int error = m_device->failure();
    if (error == 0) {
        // The replacement keeps the old file's permissions; a new file gets the usual ones.
        struct stat old { };
        const mode_t mode = ::stat(name.constData(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
        (void)::fchmod(m_fd, mode);
        // The content must be on disk before the old one loses its name.
        if (::fsync(m_fd) != 0)
            error = errno;
    }
    m_device->close();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(m_temporaryName.constData(), name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(m_temporaryName.constData());
        throw makeInOutError(m_destination, error);
    }
    m_committed = true;
}
