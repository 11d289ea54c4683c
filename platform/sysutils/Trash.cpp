#include "platform/sysutils/Trash.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"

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

void moveToTrash(const QString &path)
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
    GError *error = nullptr;
    if (!g_file_trash(localFile(path).get(), nullptr, &error)) {
        const int code = errnoFor(*error);
        const QString reason = QString::fromUtf8(error->message);
        g_error_free(error);
        throw refusal(path, reason, code);
    }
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
