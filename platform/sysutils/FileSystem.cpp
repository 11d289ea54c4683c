#include "platform/sysutils/FileSystem.h"

#include "platform/sysutils/ByteStream.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "platform/sysutils/UniqueFd.h"
#include "platform/sysutils/VolumeInfo.h"
#include "platform/sysutils/WriterTemporaries.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The buffer of a move between filesystems where the kernel copies neither within nor
// between them (copy_file_range, sendfile): as large as cp's, so that a move through it
// still keeps up with mv.
constexpr std::size_t MoveChunkSize = 256 * 1024;

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Filesystems without hard links (vfat, exfat): reserve the name, then rename over our own
// placeholder; on failure only the placeholder goes. A record beside them, made first and
// removed last, lets the next write into the folder finish the rename of a writer killed
// between the two steps, so that no empty placeholder outlives it under the real name.
int renameOverPlaceholder(const char *from, const char *to)
{
    const WriterTemporaries::RenameRecord record(from, to);
    if (record.error() != 0)
        return record.error();
    UniqueFd placeholder(::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!placeholder.isOpen())
        return errno;
    struct stat reserved { };
    ::fstat(placeholder.get(), &reserved);
    placeholder.close();
    if (::rename(from, to) == 0)
        return 0;
    const int error = errno;
    struct stat now { };
    if (::lstat(to, &now) == 0 && sameInode(now, reserved))
        ::unlink(to);
    return error;
}

// Writes the copy of a move between filesystems, with the source's dates and mode.
int copyForMove(int source, const struct stat &status, int target, const CopyProgress &progress)
{
    std::vector<char> buffer(MoveChunkSize);
    if (const StreamFailure failure = streamBytes(source, target, buffer, progress))
        return failure.error;
    // Where the volume can hold them: a FAT card refuses modes (and through FUSE, dates too),
    // which must not turn the move into a copy that keeps the source.
    const struct timespec dates[2] = {status.st_atim, status.st_mtim};
    (void)::fchown(target, status.st_uid, status.st_gid);
    (void)::fchmod(target, status.st_mode & 07777);
    (void)::futimens(target, dates);
    return 0;
}

// True while `source` (open on `from`) is still the file whose copy has `copied` bytes: the
// inode the name reaches, with the size and modification time it had when the copy began.
// A program that replaced the file (a rename over it) or rewrote it meanwhile (truncated and
// written again) has made the copy a version the user no longer has, or a mix of two.
bool copiedWhole(int source, const char *from, const struct stat &before, off_t copied)
{
    struct stat now {
    }, named {};
    if (::fstat(source, &now) != 0 || ::lstat(from, &named) != 0)
        return false;
    return copied == before.st_size && now.st_size == before.st_size && sameInode(now, named)
        && now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// A source that changed while it was copied stays where it is. What was copied is not given
// the destination's name, where it would pass for the moved file: it takes a name of its own
// beside it, which the error names, so that the bytes read (perhaps the only copy left of a
// version that another program replaced) are not lost either. `name` gives the copy a name
// and answers with an errno; the name found, or an empty one when the copy could take none.
QString keepUnderOwnName(const QString &destination, const std::function<int(const QString &)> &name)
{
    constexpr int Tries = 9;
    constexpr qsizetype LongestName = 255; // bytes, on every filesystem a user meets
    const qsizetype slash = destination.lastIndexOf(QLatin1Char('/'));
    const QString folder = destination.left(slash + 1);
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        QString suffix = QStringLiteral(".interrompu");
        if (attempt > 1)
            suffix += QString::number(attempt);
        // A name already as long as the volume allows gives up its end to the mark.
        QString base = destination.mid(slash + 1);
        while (!base.isEmpty() && FileNames::encode(base + suffix).size() > LongestName)
            base.chop(1);
        const QString kept = folder + base + suffix;
        const int error = name(kept);
        if (error == 0)
            return kept;
        if (error != EEXIST)
            break;
    }
    return {};
}

EFCantMove changedWhileMoving(const char *from, const QString &kept)
{
    QString text = QStringLiteral("Le fichier %1 a changé pendant son déplacement : il reste à sa place")
                       .arg(FileNames::decode(from));
    if (!kept.isEmpty())
        text += QStringLiteral(", et ce qui en a été copié est gardé sous le nom %1").arg(kept);
    return EFCantMove(text);
}

// The copy gets its name only once complete and on disk, never over an existing file;
// the source goes after that, and only while it still is the file that was copied.
int moveByCopy(const char *from, const char *to, const CopyProgress &progress)
{
    UniqueFd source(::open(from, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status { };
    if (!source.isOpen() || ::fstat(source.get(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EXDEV; // folders and special files do not travel by copy
    ::fcntl(source.get(), F_SETFL, 0);
    SafeWriteOptions options;
    options.replaceExisting = false;
    options.syncNewFile = true;
    SafeFileWriter target(FileNames::decode(to), options);
    try {
        target.open();
        if (const int error = copyForMove(source.get(), status, target.fd(), progress))
            return error;
        struct stat copied { };
        if (::fstat(target.fd(), &copied) != 0)
            return errno;
        if (!copiedWhole(source.get(), from, status, copied.st_size)) {
            throw changedWhileMoving(from, keepUnderOwnName(target.destination(), [&](const QString &kept) {
                try {
                    target.commitUnder(kept);
                    return 0;
                } catch (const Exception &) {
                    return target.lastError();
                }
            }));
        }
        target.commit();
    } catch (const EFCantMove &) {
        throw;
    } catch (const Exception &) {
        return target.lastError();
    }
    // Checked again at the last moment: the copy may have taken minutes. The copy that already
    // has the destination's name gives it up; if it cannot, the error says where it is.
    if (!copiedWhole(source.get(), from, status, status.st_size)) {
        const QString destination = FileNames::decode(to);
        const QString kept = keepUnderOwnName(
            destination, [&](const QString &name) { return renameFile(destination, name); });
        throw changedWhileMoving(from, kept.isEmpty() ? destination : kept);
    }
    if (::unlink(from) != 0) {
        const int error = errno;
        ::unlink(to);
        return error;
    }
    return 0;
}

// Filesystems that do not know RENAME_NOREPLACE (FUSE, nfs): a hard link never replaces either.
int linkThenUnlink(const char *from, const char *to, const CopyProgress &progress)
{
    if (::link(from, to) != 0) {
        const int error = errno;
        if (error == EPERM || error == EOPNOTSUPP || error == EMLINK)
            return renameOverPlaceholder(from, to);
        return error == EXDEV ? moveByCopy(from, to, progress) : error;
    }
    if (::unlink(from) == 0)
        return 0;
    const int error = errno;
    ::unlink(to);
    return error;
}

int renameNoReplace(const char *source, const char *target, const CopyProgress &progress)
{
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS)
        return linkThenUnlink(source, target, progress);
    if (error == EXDEV)
        return moveByCopy(source, target, progress);
    return error;
}

// The entries of `folder` whose names equal `name` but for case, counted up to two.
int entriesSpelledAs(const QString &folder, const QString &name)
{
    DIR *listing = ::opendir(FileNames::encode(folder).constData());
    if (!listing)
        return 0;
    int found = 0;
    while (const dirent *entry = ::readdir(listing))
        if (FileNames::decode(entry->d_name).compare(name, Qt::CaseInsensitive) == 0 && ++found == 2)
            break;
    ::closedir(listing);
    return found;
}

// On a volume that ignores case, two spellings of a name in one folder reach one entry. The
// kernel's vfat gives them one inode, but a FUSE driver such as fusefat (without use_ino)
// numbers each spelling apart, so the entry is told by its name: one folder, and in it a single
// entry that either spelling matches. Two entries that the volume tells apart but the
// comparison here would not (a case folding of its own) are never taken for one.
bool spellingsOfOneEntry(const QString &first, const QString &second)
{
    const QFileInfo one(QDir::cleanPath(first)), two(QDir::cleanPath(second));
    const QString name = one.fileName();
    if (name.isEmpty() || name.compare(two.fileName(), Qt::CaseInsensitive) != 0)
        return false;
    const QString folder = one.absolutePath();
    if (folder != two.absolutePath() && !isSameFile(folder, two.absolutePath()))
        return false;
    const VolumeCase volume = volumeCase(folder);
    return volume.preservesCase && !volume.caseSensitive && entriesSpelledAs(folder, name) == 1;
}

bool sameEntryShown(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// "DSC_1.JPG" found taken by the source "dsc_1.jpg" itself: only the case of its spelling changes.
bool isCaseOnlyRename(const QString &from, const QString &to)
{
    return QFileInfo(from).fileName() != QFileInfo(to).fileName() && isSameFile(from, to)
        && spellingsOfOneEntry(from, to);
}

} // namespace

bool isSameFile(const QString &first, const QString &second)
{
    struct stat a {
    }, b {};
    if (::stat(FileNames::encode(first).constData(), &a) != 0
        || ::stat(FileNames::encode(second).constData(), &b) != 0)
        return false;
    return sameInode(a, b) || (sameEntryShown(a, b) && spellingsOfOneEntry(first, second));
}

int renameFile(const QString &from, const QString &to, const CopyProgress &progress)
{
    const QByteArray source = FileNames::encode(from);
    const QByteArray target = FileNames::encode(to);
    int error = renameNoReplace(source.constData(), target.constData(), progress);
    // The name is taken by the source itself: only the case of its spelling changes.
    if (error == EEXIST && isCaseOnlyRename(from, to))
        error = ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
    return error;
}

bool deleteFile(const QString &path)
{
    const QByteArray name = FileNames::encode(path);
    struct stat status { };
    if (::lstat(name.constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    // A link is removed as itself; its target's read-only bit does not protect it.
    if (!S_ISLNK(status.st_mode) && isReadOnlyFile(path))
        return false;
    return ::unlink(name.constData()) == 0;
}
