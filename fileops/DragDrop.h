#pragma once

// Drag and drop inside the main window: the selected files of one pane's list
// dropped on the other pane's list are copied there, dropped on the bin they go
// through the pane's Delete command. A drag that leaves the window carries the
// files' addresses, for another program to copy; drops from other programs are
// refused on the lists and the bin.

#include <QUrl>

class JobRunner;
class Pane;
class UndoHistory;
class QDrag;
class QObject;

namespace DragDrop {

// The cursor numbers of a drag, as the file lists store them.
constexpr int crDrag = -12;
constexpr int crNoDrop = -13;
constexpr int crMultiDrag = -16;

// The addresses of the list's selected files, top to bottom.
QList<QUrl> selectedUrls(const Pane &pane);

// Fills a drag of the pane's list as it starts: the files for other programs, Copy only,
// the list's drag cursor.
void prepareDrag(Pane &pane, QDrag &drag);

// Drag over a file list: only the window's own file lists are accepted; the source list's
// drag cursor follows the number of its selected files.
bool acceptOverList(Pane &first, Pane &second, QObject *source, QDrag *running);
// Drop on `target`'s list from `other`'s list: copies the other pane's selection here.
void dropOnList(Pane &target, Pane &other, QObject *source, JobRunner &jobs, UndoHistory *history = nullptr);
// The selection of `from` dropped on the bin: the Delete command, then its list read once more.
void dropOnBin(Pane &from, Pane &other, bool confirmEach, JobRunner &jobs, UndoHistory *history = nullptr);

// The pane whose list `source` is, or nullptr.
Pane *sourcePane(Pane &first, Pane &second, QObject *source);

} // namespace DragDrop
