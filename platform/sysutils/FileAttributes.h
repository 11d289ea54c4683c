#pragma once

// File attributes as the program's bits: read-only, hidden, system, directory,
// archive. On Linux they are derived from the file's mode and name, or read as
// they are from filesystems that keep DOS attributes (vfat, ntfs-3g, cifs).

#include <QString>
#include <optional>

class BackgroundReads;

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

// The attribute bits of `path` (following symbolic links), or -1 when they cannot be read.
int FileGetAttr(const QString &path);

// Whether `path` reaches something, symbolic links followed, as QFileInfo::exists answers; asked
// here because Qt's own classes cannot pass a name that is not UTF-8 to the system (FileNames.h).
bool pathExists(const QString &path);
// pathExists asked beside the window and waited for QuickAnswerMs at most (BackgroundReads): no
// answer when the volume has not given one by then (slow, or stopped); the question then goes on alone.
std::optional<bool> pathExistsWithin(BackgroundReads &reads, const QString &path);
// Whether `path` is a symbolic link, whether or not it leads anywhere.
bool isSymbolicLink(const QString &path);

// True when `path` carries the read-only bit (owner's write bit clear, read-only
// mount, or the DOS read-only attribute). Never asks access(): root would pass.
bool isReadOnlyFile(const QString &path);
