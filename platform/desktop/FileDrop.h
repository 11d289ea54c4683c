#pragma once

// Files dropped from the desktop's file manager arrive as text/uri-list.

#include <QStringList>

class QMimeData;

namespace FileDrop {
// The local files of a drop, in order: file: URLs whose host is empty, "localhost" or this machine,
// each path taken whole, whatever its length.
QStringList localFiles(const QMimeData *data);
} // namespace FileDrop
