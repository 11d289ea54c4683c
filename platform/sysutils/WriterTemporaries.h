#pragma once

// The named temporary files of SafeFileWriter, where a folder takes no unnamed file (a FAT
// card): hidden names of one fixed-length pattern, each locked (flock) by its writer for as
// long as the writer lives. A writer killed with -9 leaves its temporary behind, unlocked; the
// next write into that folder removes such leftovers, and only those: names of exactly the
// pattern, regular files of this user that no live writer holds.

#include <QByteArray>

namespace WriterTemporaries {

// A new name of the pattern in `folder`, drawn at random (it may be taken).
QByteArray newName(const QByteArray &folder);

// True when `name`, a bare file name, is of exactly the pattern.
bool isTemporaryName(const char *name);

// Takes the writer's lock on `fd`, just created as `name`. False when `name` no longer is that
// file: a scan for leftovers (in another thread or process) took it before it was locked.
bool hold(int fd, const QByteArray &name);

// Removes from `folder` the temporaries that no live writer holds, once per folder in a run:
// leftovers come from a run that was killed, the program's own live writers hold theirs.
void removeStale(const QByteArray &folder);

} // namespace WriterTemporaries
