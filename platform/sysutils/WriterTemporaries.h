#pragma once

// The named temporary files of SafeFileWriter, where a folder takes no unnamed file (a FAT
// card): hidden names of one fixed-length pattern, each locked (flock) by its writer for as
// long as the writer lives. A writer killed with -9 leaves its temporary behind, unlocked; the
// next write into that folder removes such leftovers, and only those: names of exactly the
// pattern, regular files of this user that no live writer holds.
//
// Such a folder takes no hard link either, so a name is given without replacing by reserving it
// first (an empty placeholder made with O_EXCL) and renaming over it. While that rename is under
// way a record beside it, of the same kind of name and locked as well, says which name is
// reserved and what goes there. A writer killed between the two steps leaves the record, and the
// next write into the folder finishes its work: a whole temporary of a writer takes its name over
// the empty placeholder; a file that was being renamed stays where it was, and the placeholder goes.

#include "platform/sysutils/UniqueFd.h"

#include <QByteArray>

namespace WriterTemporaries {

// A new name of the pattern in `folder`, drawn at random (it may be taken).
QByteArray newName(const QByteArray &folder);

// True when `name`, a bare file name, is of exactly the pattern.
bool isTemporaryName(const char *name);

// Takes the writer's lock on `fd`, just created as `name`. False when `name` no longer is that
// file: a scan for leftovers (in another thread or process) took it before it was locked.
bool hold(int fd, const QByteArray &name);

// The record of a rename of `from` over the placeholder `to`, held while it lives and removed
// when it goes. Made before the placeholder, so that no placeholder is ever left without one.
class RenameRecord {
public:
    RenameRecord(const char *from, const char *to);
    ~RenameRecord();
    RenameRecord(const RenameRecord &) = delete;
    RenameRecord &operator=(const RenameRecord &) = delete;

    // 0 once the record is written, else the errno that prevented it.
    int error() const { return m_error; }

private:
    QByteArray m_name;
    UniqueFd m_file;
    int m_error = 0;
};

// Removes from `folder` the temporaries that no live writer holds, once per folder in a run:
// leftovers come from a run that was killed, the program's own live writers hold theirs.
// The renames a killed run left half done are finished first.
void removeStale(const QByteArray &folder);

} // namespace WriterTemporaries
