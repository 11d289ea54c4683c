/*
 * Turns one stat or lstat result into a comparable identity, with an empty path or a failed call
 * giving no value.
 */
#include "platform/sysutils/FileKey.h"

#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/VolumeInfo.h"

#include <sys/stat.h>

std::optional<FileKey> fileKeyOf(const QString &path)
{
    struct stat status { };
    if (path.isEmpty() || ::stat(FileNames::encode(path).constData(), &status) != 0)
        return std::nullopt;
    return FileKey {quint64(status.st_dev), quint64(status.st_ino)};
}

std::optional<FileState> fileStateOf(const QString &path)
{
    struct stat status { };
    if (path.isEmpty() || ::lstat(FileNames::encode(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds are widened before scaling: 2 s and 5 ns give 2000000005. The last field tells
    // comparison whether inodes count.
    return FileState {{quint64(status.st_dev), quint64(status.st_ino)}, qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
        keepsInodeNumbers(fileSystemKindOfPath(path))};
}
