#pragma once

// The four commands on a pane's selected files: Copy and Move to the other
// pane's folder, Delete and Rename. Each walks the selection from top to bottom
// and handles each selected file once.

#include "panes/Pane.h"

#include <functional>

class JobRunner;
class QCheckBox;
class TSavePictureDialog;

namespace SelectionCommands {

// The names of the selected items, top to bottom.
QStringList selectedNames(const TFileListBox &list);

// Each command starts a job on `jobs` and returns; the lists are read again when it has ended.
void copySelection(Pane &from, Pane &to, JobRunner &jobs);
void moveSelection(Pane &from, Pane &to, JobRunner &jobs);
// Moves each file to the desktop's Trash. With `confirmEach`, every file is asked for in the
// warning box; Cancel skips that file only. A file whose volume has no Trash is deleted for good
// only once the user agreed to that, whatever `confirmEach` says. `thenAlso` runs after the lists
// are read again.
void deleteSelection(
    Pane &from, Pane &other, bool confirmEach, JobRunner &jobs, const std::function<void()> &thenAlso = {});
// Deletes each file for good, asking for each one first in words that say it cannot come back.
void deleteSelectionForGood(Pane &from, Pane &other, JobRunner &jobs);
void renameSelection(Pane &from, TSavePictureDialog &dialog, JobRunner &jobs);

} // namespace SelectionCommands
