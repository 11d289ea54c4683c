#pragma once

// The four commands on a pane's selected files: Copy and Move to the other
// pane's folder, Delete and Rename. Each walks the selection from top to bottom
// and handles each selected file once.

#include "panes/Pane.h"

class QCheckBox;
class TSavePictureDialog;

namespace SelectionCommands {

// The names of the selected items, top to bottom.
QStringList selectedNames(const TFileListBox &list);

void copySelection(Pane &from, Pane &to);
void moveSelection(Pane &from, Pane &to);
// With `confirmEach`, every file is asked for in the warning box; Cancel skips that file only.
void deleteSelection(Pane &from, Pane &other, bool confirmEach);
void renameSelection(Pane &from, TSavePictureDialog &dialog);

} // namespace SelectionCommands
