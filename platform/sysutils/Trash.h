#pragma once

// The desktop's Trash, as the freedesktop.org Trash layout has it, through GIO: a file moved
// there keeps its original path and deletion date in a `.trashinfo` beside it, so the desktop's
// file manager lists it and puts it back. Files on the home file system go to the home Trash
// (`$XDG_DATA_HOME/Trash`); files on a card or another disk go to that volume's own
// `.Trash/<uid>` or `.Trash-<uid>`, whose info names them relative to the volume, so the entry
// still holds when the card is mounted elsewhere. Names are passed as their bytes, so a name that
// is not UTF-8, or holds "%" or a newline, comes back exactly.

#include <QString>

namespace Trash {

// Where a file went in the Trash: its name in files/ and its info in info/ (full paths). Empty
// when the file was not trashed.
struct Entry {
    QString file;
    QString info;
    bool isEmpty() const { return file.isEmpty(); }
};

// Whether GIO would move `path` into a Trash: the home Trash for the home file system, else a
// Trash of its volume that exists or can be made there. False when in doubt (a RAM disk, a
// system mount, a folder that cannot be written, a name that cannot be read).
bool available(const QString &path);

// Moves the file `path` into the Trash of its volume. A read-only file (owner's write bit clear,
// read-only mount, the DOS attribute), also as root, and a folder are refused. Raises EInOutError
// "Ne peut mettre le fichier <path> à la corbeille : <reason>" on any refusal, the file then
// staying where it was; its errorCode() is ENOTSUP where the volume has no Trash, EACCES for a
// read-only file, else the nearest system error. Returns where the file went, for restore().
Entry moveToTrash(const QString &path);

// Puts the trashed file of `entry` back under `path`, never over a file that has taken that name
// since, then removes its info: a kill between the two leaves the file at its place and an info
// without its file, which removeLeftInfos() clears. Raises EInOutError "Ne peut restaurer le
// fichier <path> depuis la corbeille : <reason>" on any refusal, the entry then staying whole in
// the Trash; its errorCode() is EEXIST when the name is taken.
void restore(const Entry &entry, const QString &path);

// The Trash folder GIO uses for `path` (holding files/ and info/), or empty when there is none.
// Looks only: nothing is made.
QString folderFor(const QString &path);

// Removes the `.trashinfo` entries of `path`'s Trash whose file is not in files/ and that were
// written more than a minute ago: what a kill between writing the info and moving the file left.
// Younger ones may belong to another program that is trashing at this very moment.
void removeLeftInfos(const QString &path);

} // namespace Trash
