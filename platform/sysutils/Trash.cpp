#include "platform/sysutils/Trash.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/VolumeInfo.h"

#include <QSet>
#include <cerrno>
#include <dirent.h>
#include <gio/gio.h>
#include <memory>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Trash {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using FileRef = std::unique_ptr<GFile, ObjectUnref>;
using InfoRef = std::unique_ptr<GFileInfo, ObjectUnref>;

// The local file system's own GFile: never a desktop daemon's, which would want a session bus.
FileRef localFile(const QString &path)
{
    return FileRef(g_vfs_get_file_for_path(g_vfs_get_local(), FileNames::encode(path).constData()));
}

// The system error nearest to GIO's answer, so callers can tell a missing Trash from the rest.
int errnoFor(const GError &error)
{
    if (error.domain != G_IO_ERROR)
        return EIO;
    switch (error.code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
    default: return EIO;
    }
}

EInOutError refusal(const QString &path, const QString &reason, int errorCode)
{
    return EInOutError(
        QStringLiteral("Ne peut mettre le fichier %1 à la corbeille : %2").arg(path, reason), errorCode);
}

QByteArray parentOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : name.left(slash);
}

bool isOwnFolder(const QByteArray &name)
{
    struct stat status { };
    return ::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// The highest folder above `folder` on the device `device`: the volume's mount point.
QByteArray topFolderOf(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray parent = parentOf(folder);
        struct stat status { };
        if (::stat(parent.constData(), &status) != 0 || status.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// GIO gives a trashed file its own name in files/ or, where that is taken, the name numbered
// before its first dot ("IMG.2.JPG", "IMG.3.JPG"), taking the first whose info it can create. It
// does not say which: the file is found by its device and inode, which a rename into the Trash
// keeps, first among those names (the info of each tried name exists, up to the free one), then,
// should a later GIO name them otherwise, among every file of files/.
QByteArray numberedName(const QByteArray &base, int number)
{
    if (number == 1)
        return base;
    const qsizetype dot = base.indexOf('.');
    const QByteArray suffix = '.' + QByteArray::number(number);
    return dot < 0 ? base + suffix : base.left(dot) + suffix + base.mid(dot);
}

bool hasInfo(const QByteArray &trash, const QByteArray &name)
{
    struct stat info { };
    return ::lstat((trash + "/info/" + name + ".trashinfo").constData(), &info) == 0;
}

// The numbered names of `base` that already have an info in `trash`, up to the first free one.
QSet<QByteArray> namesWithInfo(const QByteArray &trash, const QByteArray &base)
{
    QSet<QByteArray> taken;
    for (int number = 1; !trash.isEmpty() && hasInfo(trash, numberedName(base, number)); ++number)
        taken.insert(numberedName(base, number));
    return taken;
}

// The file as it was before it went to the Trash. Where the volume numbers its files anew when
// the kernel reads them back in (FAT, FUSE), its inode number may have changed on the way, and
// fusefat even reports another modification time once it reads the entry back; there the file is
// the one of its size under the numbered name whose info appeared with this move.
struct Trashed {
    struct stat before;
    bool inodeLasts;
    QSet<QByteArray> takenBefore; // the numbered names with an info before the move
};

bool isFile(const QByteArray &name, const Trashed &original)
{
    struct stat status { };
    if (::lstat(name.constData(), &status) != 0 || status.st_dev != original.before.st_dev)
        return false;
    if (original.inodeLasts)
        return status.st_ino == original.before.st_ino;
    return (status.st_mode & S_IFMT) == (original.before.st_mode & S_IFMT)
        && status.st_size == original.before.st_size;
}

QByteArray trashedName(const QByteArray &trash, const QByteArray &base, const Trashed &original)
{
    for (int number = 1;; ++number) {
        const QByteArray name = numberedName(base, number);
        const bool ofThisMove = original.inodeLasts || !original.takenBefore.contains(name);
        if (ofThisMove && isFile(trash + "/files/" + name, original))
            return name;
        if (!hasInfo(trash, name))
            break;
    }
    if (!original.inodeLasts)
        return {};
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(
        ::opendir((trash + "/files").constData()), &::closedir);
    if (!directory)
        return {};
    while (const dirent *entry = ::readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && isFile(trash + "/files/" + name, original))
            return name;
    }
    return {};
}

bool olderThanAMinute(const struct stat &status)
{
    return status.st_mtime < ::time(nullptr) - 60;
}

} // namespace

bool available(const QString &path)
{
    const FileRef file = localFile(path);
    const InfoRef info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
    return info && g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
}

Entry moveToTrash(const QString &path)
{
    const QByteArray name = FileNames::encode(path);
    struct stat status { };
    if (::lstat(name.constData(), &status) != 0) {
        const int error = errno;
        throw refusal(path, systemErrorText(error), error);
    }
    if (S_ISDIR(status.st_mode))
        throw refusal(path, systemErrorText(EISDIR), EISDIR);
    // The read-only bit protects a file from the Trash as from a delete, also for root. A link
    // goes as itself; its target's bit does not protect it.
    if (!S_ISLNK(status.st_mode) && isReadOnlyFile(path))
        throw refusal(path, systemErrorText(EACCES), EACCES);
    const bool inodeLasts = keepsInodeNumbers(fileSystemKindOfPath(path));
    const QByteArray base = name.mid(name.lastIndexOf('/') + 1);
    const QByteArray trashBefore = FileNames::encode(folderFor(FileNames::decode(parentOf(name))));
    const QSet<QByteArray> takenBefore = inodeLasts ? QSet<QByteArray>() : namesWithInfo(trashBefore, base);
    GError *error = nullptr;
    if (!g_file_trash(localFile(path).get(), nullptr, &error)) {
        const int code = errnoFor(*error);
        const QString reason = QString::fromUtf8(error->message);
        g_error_free(error);
        throw refusal(path, reason, code);
    }
    // Asked of the file's folder once the file is gone: GIO may have just made the volume's Trash.
    const QByteArray trash = FileNames::encode(folderFor(FileNames::decode(parentOf(name))));
    if (trash.isEmpty())
        return {};
    const QByteArray trashed = trashedName(
        trash, base, {status, inodeLasts, trash == trashBefore ? takenBefore : QSet<QByteArray>()});
    if (trashed.isEmpty())
        return {};
    return {FileNames::decode(trash + "/files/" + trashed),
        FileNames::decode(trash + "/info/" + trashed + ".trashinfo")};
}

void restore(const Entry &entry, const QString &path)
{
    const auto refused = [&](int code) {
        return EInOutError(QStringLiteral("Ne peut restaurer le fichier %1 depuis la corbeille : %2")
                               .arg(path, systemErrorText(code)),
            code);
    };
    if (entry.isEmpty())
        throw refused(ENOENT);
    // The file first, never over a name taken since; only then its info, so that no moment
    // leaves a file in the Trash without the info that names its place.
    const int refusal = renameFile(entry.file, path);
    if (refusal != 0)
        throw refused(refusal);
    ::unlink(FileNames::encode(entry.info).constData());
}

QString folderFor(const QString &path)
{
    // The choice GIO makes when it trashes a file, step by step, without making anything.
    const QByteArray name = FileNames::encode(path);
    struct stat status { };
    if (::lstat(name.constData(), &status) != 0)
        return {};
    const QByteArray folder = S_ISDIR(status.st_mode) ? name : parentOf(name);
    if (!S_ISDIR(status.st_mode) && ::stat(folder.constData(), &status) != 0)
        return {};
    struct stat home { };
    if (::stat(g_get_home_dir(), &home) != 0)
        return {};
    if (status.st_dev == home.st_dev)
        return FileNames::decode(QByteArray(g_get_user_data_dir()) + "/Trash");
    const QByteArray top = topFolderOf(folder, status.st_dev);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
    struct stat shared { };
    const QByteArray sharedFolder = base + "/.Trash";
    if (::lstat(sharedFolder.constData(), &shared) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX) && isOwnFolder(sharedFolder + '/' + uid))
        return FileNames::decode(sharedFolder + '/' + uid);
    const QByteArray own = base + "/.Trash-" + uid;
    return isOwnFolder(own) ? FileNames::decode(own) : QString();
}

void removeLeftInfos(const QString &path)
{
    const QString folder = folderFor(path);
    if (folder.isEmpty())
        return;
    const QByteArray trash = FileNames::encode(folder);
    const QByteArray infoFolder = trash + "/info";
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(::opendir(infoFolder.constData()), &::closedir);
    if (!directory)
        return;
    static const QByteArray suffix(".trashinfo");
    while (const dirent *entry = ::readdir(directory.get())) {
        const QByteArray entryName(entry->d_name);
        const QByteArray info = infoFolder + '/' + entryName;
        struct stat status { };
        if (::lstat(info.constData(), &status) != 0 || !S_ISREG(status.st_mode) || !olderThanAMinute(status))
            continue;
        const qsizetype at = entryName.lastIndexOf(suffix);
        if (at <= 0)
            continue;
        bool left = false;
        if (at + suffix.size() == entryName.size()) {
            // An info whose file never reached files/.
            struct stat file { };
            const QByteArray trashed = trash + "/files/" + entryName.left(at);
            left = ::lstat(trashed.constData(), &file) != 0 && errno == ENOENT;
        } else {
            // The temporary of an info that was being written ("<name>.trashinfo.XXXXXX").
            left = entryName.at(at + suffix.size()) == '.' && entryName.size() == at + suffix.size() + 7;
        }
        if (left)
            ::unlink(info.constData());
    }
}

} // namespace Trash
