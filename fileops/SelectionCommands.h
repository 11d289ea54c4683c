#pragma once

// The four commands on a pane's selected files: Copy and Move to the other
// pane's folder, Delete and Rename. Each walks the selection from top to bottom
// and handles each selected file once.

#include "fileops/UndoHistory.h"

#include <functional>

class JobRunner;
class Pane;
class TSavePictureDialog;

namespace SelectionCommands {

// Each command starts a job on `jobs` and returns; the lists are read again when it has ended.
// Each step it does is recorded in `history`, when given, also when "Annuler" or a failure ends
// it, so that it can be undone.
void copySelection(Pane &from, Pane &to, JobRunner &jobs, UndoHistory *history = nullptr);
void moveSelection(Pane &from, Pane &to, JobRunner &jobs, UndoHistory *history = nullptr);
// Moves each file to the desktop's Trash. With `confirmEach`, every file is asked for in the
// warning box; Cancel skips that file only. A file whose volume has no Trash is deleted for good
// only once the user agreed to that, whatever `confirmEach` says. `thenAlso` runs after the lists
// are read again.
void deleteSelection(Pane &from, Pane &other, bool confirmEach, JobRunner &jobs,
    const std::function<void()> &thenAlso = {}, UndoHistory *history = nullptr);
// Deletes each file for good, asking for each one first in words that say it cannot come back.
// Nothing is recorded: such a delete cannot be undone.
void deleteSelectionForGood(Pane &from, Pane &other, JobRunner &jobs);
void renameSelection(Pane &from, TSavePictureDialog &dialog, JobRunner &jobs, UndoHistory *history = nullptr);

// Undoes the last command that did something (UndoHistory), as a job; both lists are read again
// after it, however it ends.
void undoLast(Pane &first, Pane &second, JobRunner &jobs, UndoHistory &history);

} // namespace SelectionCommands
