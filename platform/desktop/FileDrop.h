#pragma once

// Files dropped from the desktop's file manager arrive as text/uri-list.

#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace FileDrop {
// The local files of a drop, in order: file: URLs whose host is empty, "localhost" or this machine,
// each path taken whole, whatever its length, but without a closing "/" (a folder is named as a file is).
QStringList localFiles(const QMimeData *data);

// Makes the top-level `window`, wherever the files land on it, the target of drops of local files
// from other programs; the program's own drags still go to its controls. `onDrop` gets the files
// once the drop is over, so that an error box it shows does not keep the other program waiting.
// A drag from another program never reaches the controls: the file lists and the bin, which take
// the program's own drags, open such files in pane 2 as the rest of the window does.
//
// A drop only reads the files, so it is always answered as a copy: a file manager that is told a
// file was moved deletes the original. XDND lets a target answer Copy whatever the source proposes;
// Qt only lets a program pick among the actions the source listed, so Copy is added to them. Under
// Wayland the compositor allows only the listed actions: a drop whose source lists no Copy is refused.
void acceptDrops(QWidget *window, std::function<void(const QStringList &files)> onDrop);
} // namespace FileDrop
