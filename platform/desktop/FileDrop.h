#pragma once

// Files dropped from the desktop's file manager arrive as text/uri-list.

#include <QStringList>
#include <functional>

class QMimeData;
class QPoint;
class QWidget;

namespace FileDrop {
// The local files of a drop, in order: file: URLs whose host is empty, "localhost" or this machine,
// each path taken whole, whatever its length, but without a closing "/" (a folder is named as a file is).
QStringList localFiles(const QMimeData *data);

// Makes the top-level `window`, wherever the files land on it, the target of drops of local files
// from other programs; the program's own drags still go to its controls. `onDrop` gets the files
// once the drop is over, so that an error box it shows does not keep the other program waiting.
//
// A drop only reads the files, so it is always answered as a copy: a file manager that is told a
// file was moved deletes the original. XDND lets a target answer Copy whatever the source proposes;
// Qt only lets a program pick among the actions the source listed, so Copy is added to them. Under
// Wayland the compositor allows only the listed actions: a drop whose source lists no Copy is refused.
//
// `refuses`, when given, names the points of the window (in its own coordinates) where drops from
// other programs are refused, such as controls that take only the program's own drags.
void acceptDrops(QWidget *window, std::function<void(const QStringList &files)> onDrop,
    std::function<bool(const QPoint &)> refuses = {});
} // namespace FileDrop
