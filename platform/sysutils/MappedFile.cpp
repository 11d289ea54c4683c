#include "platform/sysutils/MappedFile.h"

#include "platform/sysutils/StreamErrors.h"
#include "platform/sysutils/UniqueFd.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

std::shared_ptr<const MappedFile> MappedFile::open(const QString &path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is checked
    // on what was opened, so a file swapped for a FIFO after listing is caught too.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status { };
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw fileOpenError(path);
    if (::fcntl(fd.get(), F_SETFL, 0) != 0)
        throw fileOpenError(path);
    const qint64 size = status.st_size;
    if (size == 0)
        return std::shared_ptr<const MappedFile>(new MappedFile(path, nullptr, 0));
    void *data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED)
        throw fileOpenError(path);
    // Decoders read mostly front to back.
    (void)::posix_madvise(data, size_t(size), POSIX_MADV_SEQUENTIAL);
    return std::shared_ptr<const MappedFile>(new MappedFile(path, static_cast<const char *>(data), size));
}

MappedFile::MappedFile(QString path, const char *data, qint64 size)
    : m_path(std::move(path))
    , m_data(data)
    , m_size(size)
{ }

MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(const_cast<char *>(m_data), size_t(m_size));
}

QByteArray MappedFile::bytes() const
{
    return m_data ? QByteArray::fromRawData(m_data, qsizetype(m_size)) : QByteArray();
}
