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
struct FileState {
    FileKey key;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileState &) const = default;
};

// The state of `path`, symbolic links not followed; none when it cannot be read.
std::optional<FileState> fileStateOf(const QString &path);
