#pragma once

// The attribute rules shared by FileGetAttr and the folder scan: bits from the
// file's mode and name, or the DOS attributes of filesystems that keep them.

#include <QByteArray>
#include <sys/stat.h>

enum class FileSystemKind;

// How a filesystem keeps attributes: only FAT, NTFS and SMB keep DOS bits of their own.
enum class AttributeSource { Mode, FatIoctl, NtfsXattr, CifsXattr };

// The attribute source of a filesystem of kind `kind` (VolumeInfo.h).
AttributeSource attributeSourceOf(FileSystemKind kind);

// The attribute source of the volume holding the open folder `dirFd`, asked once for a whole
// listing: where the volume keeps no DOS bits, no entry costs an extra call.
AttributeSource folderAttributeSource(int dirFd);

// The bits derived from the mode: folder, system, read-only (owner's write bit or
// `readOnlyMount`); hidden from the leading dot of `name`.
int modeAttributes(const struct stat &st, const char *name, bool readOnlyMount);

// The DOS bits (read-only, hidden, system, archive) of the file `name` in the folder
// open as `dirFd` (`fullPath` names the same file for the xattr calls); -1 when they
// cannot be read.
int dosAttributes(AttributeSource source, int dirFd, const char *name, const QByteArray &fullPath);

// Combines the type bits of `st` with DOS bits read from the volume, or the mode rules
// when the volume keeps none.
int combinedAttributes(const struct stat &st, const char *name, bool readOnlyMount, int dos);
