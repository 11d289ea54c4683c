#pragma once

// Which file a name reaches, told by its device and inode: two names that give one key are
// one file (hard links, bind mounts, the spellings of a name on a volume that ignores case
// where the driver numbers them alike).

#include <QHashFunctions>
#include <QString>
#include <optional>

struct FileKey {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileKey &) const = default;
};

inline size_t qHash(const FileKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.device, key.inode);
}

// The key of what `path` reaches, symbolic links followed; none when it cannot be read.
std::optional<FileKey> fileKeyOf(const QString &path);

// What a name reaches itself (a link as itself): which file, and its size and modification time,
// so that a file written since its state was taken tells itself apart.
//
// FAT and exFAT number a file anew each time the kernel reads it back in, and FUSE volumes
// give their own node numbers unless told otherwise, so on those a file's inode number can
// change while the file stays as it was. There two states are the same file when the device,
// the size and the modification time agree.
struct FileState {
    FileKey key;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool inodeLasts = true; // the volume keeps a file's inode number while the file lives
    bool operator==(const FileState &other) const
    {
        const bool sameInode = key.inode == other.key.inode || !inodeLasts || !other.inodeLasts;
        return key.device == other.key.device && sameInode && size == other.size
            && modifiedNs == other.modifiedNs;
    }
};

// The state of `path`, symbolic links not followed; none when it cannot be read.
std::optional<FileState> fileStateOf(const QString &path);
