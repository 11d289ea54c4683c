#pragma once

// The file operations used by the file commands: rename (which never
// replaces), delete (which honours the read-only bit, also for root), the copy of a
// file's contents onto a new or existing name, and the same-file test. They report by
// result or by the program's errors and never show anything.

#include "platform/sysutils/ByteStream.h"

#include <QString>
#include <span>

// True when both names reach one file: same device and inode (hard links, bind
// mounts, case aliases on vfat), or two spellings of one entry in one folder of a volume
// that ignores case, where a FUSE driver (fusefat without use_ino) gives each spelling an
// inode number of its own. False when either cannot be read.
bool isSameFile(const QString &first, const QString &second);

// Moves `from` to `to` in one operation, between folders and between filesystems (there
// by copying, keeping the dates and mode, and removing the source once the copy is safe
// on disk). Never replaces an existing file, except where `to` is the source itself in
// another case on a volume that ignores case: that rename changes the spelling. Returns 0
// on success, else the errno of the refusal (EEXIST when `to` exists); both names are
// then as they were. `progress`, when given, is told the bytes of a copy between filesystems.
// A source that changes during that copy (replaced by another file, rewritten, cut short) is
// not removed: EFCantMove says so, and what was copied is kept beside `to` as
// `<to>.interrompu` (a number after it where that is taken), never under `to` itself.
int renameFile(const QString &from, const QString &to, const CopyProgress &progress = {});

// Deletes the file `path`. Refuses a file whose read-only bit is set,
// also when running as root, and refuses folders. True when the file is gone.
bool deleteFile(const QString &path);

// Copies the bytes of `source` to `destination`, which is created or, when it exists,
// replaced, through SafeFileWriter: the name shows the whole old contents until the whole
// new ones take their place. The data streams through `buffer` where the kernel does not
// copy by itself. Raises EFOpenError naming `source` when it cannot be read; EFCreateError
// naming `destination` and why when it cannot be created or written to, is read-only, is a folder,
// or is the source itself (which is then left intact). A read or write that fails part-way
// raises EInOutError with the system's reason, naming the side that failed; a new
// destination then does not exist and an existing one keeps its former contents.
// `progress`, when given, is told the bytes copied every few megabytes.
void copyFileContents(const QString &source, const QString &destination, std::span<char> buffer,
    const CopyProgress &progress = {});
