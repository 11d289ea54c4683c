#include "platform/sysutils/ByteStream.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "platform/sysutils/StreamErrors.h"
#include "platform/sysutils/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Non-blocking so that a fifo cannot stall the window; the mode is cleared once the file is known regular.
UniqueFd openSource(const QString &source, struct stat &status)
{
    UniqueFd fd(::open(FileNames::encode(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw fileOpenError(source);
    ::fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

} // namespace

void copyFileContents(
    const QString &source, const QString &destination, std::span<char> buffer, const CopyProgress &progress)
{
    struct stat sourceStatus { };
    const UniqueFd from = openSource(source, sourceStatus);
    // The writer compares inodes; this also knows another spelling of the source on a FUSE
    // volume that numbers each spelling apart.
    if (isSameFile(source, destination))
        throw fileCreateError(destination, CreateRefusal::sourceItself());
    SafeWriteOptions options;
    options.notSameAs = &sourceStatus;
    SafeFileWriter out(destination, options);
    out.open();
    if (const StreamFailure failure = streamBytes(from.get(), out.fd(), buffer, progress))
        throw makeInOutError(failure.onRead ? source : destination, failure.error);
    out.commit();
}
