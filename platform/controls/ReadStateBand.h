#pragma once

// What a list reading a folder beside the window says of it: "Lecture de <folder>…" while the
// names come, "<folder> ne répond pas" when the volume has said nothing for a while. The folder
// list and the file list say it alike, in a band along their bottom edge.

#include <QString>

class QAbstractScrollArea;

enum class FolderReadState { Idle, Reading, NotAnswering };

namespace ReadStateBand {

// The words for `state` of the read of `folder`; empty when idle.
QString text(FolderReadState state, const QString &folder);

// Paints `text` in a band along the bottom of `list`'s viewport, over what the list painted.
void paint(QAbstractScrollArea &list, const QString &text);

} // namespace ReadStateBand
