#include "platform/sysutils/SafeFileWriter.h"

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/StreamErrors.h"
#include "platform/sysutils/UniqueFd.h"
#include "platform/sysutils/WriterTemporaries.h"

#include <QDir>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Names drawn for a temporary before a folder is taken as refusing new files.
constexpr int TempNameTries = 8;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool unnamedFilesRefused(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// The name under which the unnamed file `fd` can be linked, made before any fork.
QByteArray procNameOf(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// Gives the unnamed file `fd` (also reachable as `procName`) the name `name`, never
// replacing. /proc is the way open to everyone; AT_EMPTY_PATH serves where /proc is not
// mounted. Only system calls: it also runs in the child of runToTheEnd.
int linkUnnamed(int fd, const char *procName, const char *name)
{
    if (::linkat(AT_FDCWD, procName, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error != ENOENT)
        return error;
    return ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0 ? 0 : error;
}

// The last steps of a replacement run in a short-lived child of their own: a kill of the
// program between them (or while an inode is rewritten in place) would otherwise leave a
// second name or half a file. The child only makes system calls and reports an errno.
int runToTheEnd(const std::function<int()> &steps)
{
    sigset_t all, saved;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0); // out of the program's group, which a terminal or session may kill whole
        ::_exit(steps() & 0xFF);
    }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0)
        return steps();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return errno;
    return WIFEXITED(status) ? WEXITSTATUS(status) : EIO;
}

// Copies `length` bytes at `offset` of `from` to the same offset of `to`, through the
// kernel where it can, else through `buffer`.
int copyRange(int from, int to, off_t offset, off_t length, std::vector<char> &buffer)
{
    loff_t in = offset, out = offset;
    const loff_t end = offset + length;
    while (in < end) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, std::size_t(end - in), 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            return EIO; // the staged file is ours and complete: shorter than its size means a fault
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
        break;
    }
    while (in < end) {
        const ssize_t got
            = ::pread(from, buffer.data(), std::min<loff_t>(loff_t(buffer.size()), end - in), in);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 ? errno : EIO;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, buffer.data() + done, std::size_t(got - done), out);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : ENOSPC;
            done += put;
            out += put;
        }
        in += got;
    }
    return 0;
}

// Rewrites `old` with the `size` bytes of `staged`. The part past the old end goes first:
// it is the part that needs new space, and if it does not fit the old file is cut back
// to its own length, untouched. Only then are the old bytes overwritten.
int rewriteInPlace(int staged, int old, off_t size, off_t oldSize, std::vector<char> &buffer)
{
    if (size > oldSize) {
        if (const int error = copyRange(staged, old, oldSize, size - oldSize, buffer)) {
            (void)::ftruncate(old, oldSize);
            return error;
        }
    }
    if (const int error = copyRange(staged, old, 0, std::min(size, oldSize), buffer))
        return error;
    if (size < oldSize && ::ftruncate(old, size) != 0)
        return errno;
    return ::fsync(old) == 0 ? 0 : errno;
}

// A write-only device over the file being written, for writers that speak QIODevice.
class FdDevice : public QIODevice {
public:
    explicit FdDevice(int fd)
        : m_fd(fd)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int failure() const { return m_failure; }
    // The end of what was written: the file must be at least that long.
    qint64 writtenEnd() const { return m_writtenEnd; }
    bool seek(qint64 pos) override
    {
        if (!QIODevice::seek(pos) || ::lseek(m_fd, off_t(pos), SEEK_SET) < 0)
            return false;
        return true;
    }
    qint64 size() const override
    {
        struct stat status { };
        return ::fstat(m_fd, &status) == 0 ? qint64(status.st_size) : 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t written = ::write(m_fd, data + done, std::size_t(length - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_failure = written < 0 ? errno : ENOSPC;
                setErrorString(systemErrorText(m_failure));
                return done > 0 ? done : -1;
            }
            done += written;
        }
        m_writtenEnd = qMax(m_writtenEnd, pos() + done);
        return done;
    }

private:
    int m_fd;
    int m_failure = 0;
    qint64 m_writtenEnd = 0;
};

} // namespace

struct SafeFileWriter::Files {
    UniqueFd old; // the file being replaced
    struct stat oldStatus { };
    UniqueFd staged; // the new contents
    QByteArray finalName; // where the new contents go: a symbolic link's target, not the link
    QByteArray namedTemp; // the staged file's name where the folder refuses unnamed files
    std::unique_ptr<FdDevice> device;
};

SafeFileWriter::SafeFileWriter(QString destination, SafeWriteOptions options)
    : m_destination(std::move(destination))
    , m_options(options)
{ }

SafeFileWriter::~SafeFileWriter()
{
    if (m_files && !m_committed && !m_files->namedTemp.isEmpty())
        ::unlink(m_files->namedTemp.constData());
}

void SafeFileWriter::refuseCreate(int error, const QString &reason)
{
    m_lastError = error;
    m_files.reset();
    throw reason.isEmpty() ? fileCreateError(m_destination, error) : fileCreateError(m_destination, reason);
}

void SafeFileWriter::failWrite(int error)
{
    m_lastError = error;
    throw makeInOutError(m_destination, error);
}

void SafeFileWriter::open()
{
    m_files = std::make_unique<Files>();
    m_replacing = m_inPlace = m_committed = false;
    const QByteArray name = FileNames::encode(m_destination);
    if (name.isEmpty())
        refuseCreate(ENOENT);
    struct stat status { };
    if (::stat(name.constData(), &status) == 0) {
        openExisting(name, status);
    } else {
        const int error = errno;
        // A dangling symbolic link: creating through it would put a file somewhere unseen.
        if (error != ENOENT || ::lstat(name.constData(), &status) == 0)
            refuseCreate(error);
        m_files->finalName = name;
    }
    openStaging();
}

// Opened without truncating, non-blocking (a fifo must not stall the window): only to
// check that we may write it, to learn what it is, and to rewrite a file that keeps its inode.
void SafeFileWriter::openExisting(const QByteArray &name, const struct stat &status)
{
    if (!m_options.replaceExisting)
        refuseCreate(EEXIST);
    if (S_ISDIR(status.st_mode))
        refuseCreate(EISDIR, CreateRefusal::folder());
    if (!S_ISREG(status.st_mode))
        refuseCreate(EINVAL, CreateRefusal::notRegular());
    m_files->old = UniqueFd(::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!m_files->old.isOpen())
        refuseCreate(errno);
    struct stat &old = m_files->oldStatus;
    if (::fstat(m_files->old.get(), &old) != 0)
        refuseCreate(errno);
    if (!S_ISREG(old.st_mode))
        refuseCreate(EINVAL, CreateRefusal::notRegular());
    if (m_options.notSameAs && sameInode(old, *m_options.notSameAs))
        refuseCreate(EINVAL, CreateRefusal::sourceItself());
    if (isReadOnlyFile(m_destination))
        refuseCreate(EACCES);
    ::fcntl(m_files->old.get(), F_SETFL, 0);
    m_replacing = true;
    // Every other name of the inode must see the new bytes.
    m_inPlace = old.st_nlink > 1;
    struct stat link { };
    char target[PATH_MAX];
    if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)
        && ::realpath(name.constData(), target))
        m_files->finalName = QByteArray(target);
    else
        m_files->finalName = name;
}

void SafeFileWriter::openStaging()
{
    Files &files = *m_files;
    const QByteArray folder = folderOf(files.finalName);
    WriterTemporaries::removeStale(folder);
    files.staged = UniqueFd(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    int error = files.staged.isOpen() ? 0 : errno;
    // Locked as a named temporary is, for the moment commitReplace gives it a name of that kind.
    if (error == 0)
        (void)::flock(files.staged.get(), LOCK_EX);
    for (int i = 0; error != 0 && unnamedFilesRefused(error) && i < TempNameTries; ++i) {
        const QByteArray name = WriterTemporaries::newName(folder);
        files.staged
            = UniqueFd(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        error = files.staged.isOpen() ? 0 : errno;
        if (error == 0 && !WriterTemporaries::hold(files.staged.get(), name))
            error = EEXIST; // removed as a leftover before it was locked
        if (error == 0)
            files.namedTemp = name;
        else if (error == EEXIST)
            error = EOPNOTSUPP; // taken by chance: draw another name
    }
    // A writable file in a folder that takes no new file can only be rewritten in place;
    // its new contents wait complete in the temporary folder.
    if (error != 0 && m_replacing) {
        m_inPlace = true;
        const QByteArray temporary = FileNames::encode(QDir::tempPath());
        files.staged = UniqueFd(::open(temporary.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        error = files.staged.isOpen() ? 0 : error;
    }
    if (error != 0)
        refuseCreate(error);
}

int SafeFileWriter::fd() const
{
    return m_files ? m_files->staged.get() : -1;
}

QIODevice &SafeFileWriter::device()
{
    if (!m_files->device)
        m_files->device = std::make_unique<FdDevice>(m_files->staged.get());
    return *m_files->device;
}

void SafeFileWriter::commit()
{
    if (!m_files || m_committed)
        failWrite(EBADF);
    if (m_files->device && m_files->device->failure() != 0)
        failWrite(m_files->device->failure());
    // Writers that do not check their device (a PDF engine) are checked here once more: a file
    // shorter than what they wrote lost bytes somewhere.
    if (m_files->device && m_files->device->size() < m_files->device->writtenEnd())
        failWrite(EIO);
    const int error = !m_replacing ? commitNew() : m_inPlace ? commitInPlace() : commitReplace();
    if (error != 0)
        failWrite(error);
    m_committed = true;
    if (m_inPlace && !m_files->namedTemp.isEmpty())
        ::unlink(m_files->namedTemp.constData()); // the staged copy served its turn
    m_files->namedTemp.clear();
    // A failed close is a failed write (delayed errors of NFS, quotas); the name is ours to take back.
    if (const int closeError = m_files->staged.close(); closeError != 0 && !m_replacing) {
        ::unlink(m_files->finalName.constData());
        failWrite(closeError);
    }
}

void SafeFileWriter::commitUnder(const QString &name)
{
    if (!m_files || m_committed || m_replacing)
        failWrite(EBADF);
    m_destination = name;
    m_files->finalName = FileNames::encode(name);
    commit();
}

// A new file needs no sync of its own, as with cp: a crash before the data reach the disk
// can at worst leave a new name without its bytes, never an old file damaged.
int SafeFileWriter::commitNew()
{
    Files &files = *m_files;
    if (m_options.syncNewFile && ::fsync(files.staged.get()) != 0)
        return errno;
    if (files.namedTemp.isEmpty())
        return linkUnnamed(
            files.staged.get(), procNameOf(files.staged.get()).constData(), files.finalName.constData());
    return renameFile(FileNames::decode(files.namedTemp), FileNames::decode(files.finalName));
}

int SafeFileWriter::commitReplace()
{
    Files &files = *m_files;
    const int staged = files.staged.get();
    // The replacement keeps what the old file had besides its bytes: mode and, where we may, owner.
    (void)::fchmod(staged, files.oldStatus.st_mode & 07777);
    (void)::fchown(staged, files.oldStatus.st_uid, files.oldStatus.st_gid);
    // The old contents go with the rename: the new ones must be on disk first.
    if (::fsync(staged) != 0)
        return errno;
    const QByteArray &finalName = files.finalName;
    if (!files.namedTemp.isEmpty()) {
        const QByteArray &temp = files.namedTemp;
        return runToTheEnd(
            [&] { return ::rename(temp.constData(), finalName.constData()) == 0 ? 0 : errno; });
    }
    const QByteArray procName = procNameOf(staged);
    std::array<QByteArray, TempNameTries> names;
    for (QByteArray &name : names)
        name = WriterTemporaries::newName(folderOf(finalName));
    return runToTheEnd([&] {
        for (const QByteArray &name : names) {
            const int error = linkUnnamed(staged, procName.constData(), name.constData());
            if (error == EEXIST)
                continue;
            if (error != 0)
                return error;
            if (::rename(name.constData(), finalName.constData()) == 0)
                return 0;
            const int renameError = errno;
            ::unlink(name.constData());
            return renameError;
        }
        return EEXIST;
    });
}

// The inode stays: the whole new size is reserved first, so a full disk is found before
// an old byte is touched, and the rewrite itself copies from the complete staged file.
int SafeFileWriter::commitInPlace()
{
    Files &files = *m_files;
    struct stat staged {
    }, old {};
    if (::fstat(files.staged.get(), &staged) != 0 || ::fstat(files.old.get(), &old) != 0)
        return errno;
    if (staged.st_size > 0 && ::fallocate(files.old.get(), FALLOC_FL_KEEP_SIZE, 0, staged.st_size) != 0) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT || error == EFBIG)
            return error;
        // Filesystems without fallocate: the rewrite below still writes the growth first.
    }
    std::vector<char> buffer(64 * 1024);
    const int from = files.staged.get();
    const int to = files.old.get();
    return runToTheEnd([&] { return rewriteInPlace(from, to, staged.st_size, old.st_size, buffer); });
}

void writeFileSafely(const QString &destination, const std::function<void(QIODevice &)> &write)
{
    SafeFileWriter out(destination);
    out.open();
    write(out.device());
    out.commit();
}
