#include "platform/sysutils/ByteStream.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/StreamErrors.h"
#include "platform/sysutils/UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// An existing destination is replaced through a hidden file in its folder that is
// renamed over it once complete, so a copy that fails part-way (full disk, device
// error) leaves the former contents. Where no such file can be made (a writable file
// in a folder we may not write), the file is overwritten in place and, on failure,
// emptied rather than left half written.

namespace {

struct OpenedDestination {
    UniqueFd fd;
    struct stat status { };
    bool created = false;
};

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isSymbolicLink(const QString &path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Non-blocking so that a fifo cannot stall the window; the mode is cleared once the file is known regular.
UniqueFd openSource(const QString &source, struct stat &status)
{
    UniqueFd fd(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw fileOpenError(source);
    ::fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

// Opens without truncating: the checks below must pass before the old contents go.
OpenedDestination openDestination(const QString &destination, const struct stat &source)
{
    const QByteArray name = QFile::encodeName(destination);
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    OpenedDestination opened;
    opened.fd = UniqueFd(::open(name.constData(), flags | O_CREAT | O_EXCL, 0666));
    opened.created = opened.fd.isOpen();
    if (!opened.created && errno == EEXIST)
        opened.fd = UniqueFd(::open(name.constData(), flags));
    if (!opened.fd.isOpen())
        throw fileCreateError(destination);
    const bool usable = ::fstat(opened.fd.get(), &opened.status) == 0 && S_ISREG(opened.status.st_mode)
        && !sameInode(opened.status, source) && (opened.created || !isReadOnlyFile(destination));
    if (!usable) {
        opened.fd.close();
        if (opened.created)
            ::unlink(name.constData());
        throw fileCreateError(destination);
    }
    ::fcntl(opened.fd.get(), F_SETFL, 0);
    return opened;
}

[[noreturn]] void throwStreamFailure(
    const StreamFailure &failure, const QString &source, const QString &destination)
{
    throw makeInOutError(failure.onRead ? source : destination, failure.error);
}

// Streams and closes; a failed close is a failed write (delayed errors of NFS, quotas).
StreamFailure streamAndClose(int from, UniqueFd &to, std::span<char> buffer, const CopyProgress &progress)
{
    StreamFailure failure = streamBytes(from, to.get(), buffer, progress);
    const int closeError = to.close();
    if (!failure && closeError != 0)
        failure = {closeError, false};
    return failure;
}

void copyIntoNewFile(int from, OpenedDestination &to, const QString &source, const QString &destination,
    std::span<char> buffer, const CopyProgress &progress)
{
    if (const StreamFailure failure = streamAndClose(from, to.fd, buffer, progress)) {
        ::unlink(QFile::encodeName(destination).constData());
        throwStreamFailure(failure, source, destination);
    }
}

void copyInPlace(int from, OpenedDestination &to, const QString &source, const QString &destination,
    std::span<char> buffer, const CopyProgress &progress)
{
    StreamFailure failure;
    if (::ftruncate(to.fd.get(), 0) != 0)
        failure = {errno, false};
    else
        failure = streamBytes(from, to.fd.get(), buffer, progress);
    if (failure)
        (void)::ftruncate(to.fd.get(), 0);
    const int closeError = to.fd.close();
    if (!failure && closeError != 0)
        failure = {closeError, false};
    if (failure)
        throwStreamFailure(failure, source, destination);
}

// A hidden name beside the destination, so that the final rename stays on one filesystem.
UniqueFd createSibling(const QString &destination, QByteArray &siblingName)
{
    const QFileInfo info(destination);
    siblingName = QFile::encodeName(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    return UniqueFd(::mkostemp(siblingName.data(), O_CLOEXEC));
}

// The replacement keeps what the old file had besides its bytes: mode and, where we may, owner.
void adoptIdentity(int fd, const struct stat &old)
{
    (void)::fchmod(fd, old.st_mode & 07777);
    (void)::fchown(fd, old.st_uid, old.st_gid);
}

void replaceExisting(int from, OpenedDestination &to, const QString &source, const QString &destination,
    std::span<char> buffer, const CopyProgress &progress)
{
    QByteArray siblingName;
    UniqueFd sibling = createSibling(destination, siblingName);
    if (!sibling.isOpen()) {
        copyInPlace(from, to, source, destination, buffer, progress);
        return;
    }
    to.fd.close();
    StreamFailure failure = streamBytes(from, sibling.get(), buffer, progress);
    if (!failure) {
        adoptIdentity(sibling.get(), to.status);
        // The old contents go with the rename: the new ones must be on disk first.
        if (::fsync(sibling.get()) != 0)
            failure = {errno, false};
    }
    const int closeError = sibling.close();
    if (!failure && closeError != 0)
        failure = {closeError, false};
    if (!failure && ::rename(siblingName.constData(), QFile::encodeName(destination).constData()) != 0)
        failure = {errno, false};
    if (failure) {
        ::unlink(siblingName.constData());
        throwStreamFailure(failure, source, destination);
    }
}

} // namespace

void copyFileContents(
    const QString &source, const QString &destination, std::span<char> buffer, const CopyProgress &progress)
{
    struct stat sourceStatus { };
    UniqueFd from = openSource(source, sourceStatus);
    OpenedDestination to = openDestination(destination, sourceStatus);
    if (to.created)
        copyIntoNewFile(from.get(), to, source, destination, buffer, progress);
    else if (to.status.st_nlink > 1 || isSymbolicLink(destination))
        copyInPlace(
            from.get(), to, source, destination, buffer, progress); // every other name must see the new bytes
    else
        replaceExisting(from.get(), to, source, destination, buffer, progress);
}
