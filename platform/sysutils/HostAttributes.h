#pragma once

// The attribute rules shared by FileGetAttr and the folder scan: bits from the
// file's mode and name, or the DOS attributes of filesystems that keep them.

#include <QByteArray>
#include <sys/stat.h>

// How a filesystem keeps attributes, from its statfs magic number.
enum class AttributeSource { Mode, FatIoctl, NtfsXattr, CifsXattr };

// The attribute source of the filesystem whose statfs type is `fsMagic`.
AttributeSource attributeSourceOf(long fsMagic);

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
