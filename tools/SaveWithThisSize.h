#pragma once

// "Save with this size": the picture of the enlarged view written at the size the view
// shows it, to a name chosen in the save dialog, after which the view closes.

#include <functional>

class EnlargedView;
class JobRunner;
class Pane;
class TSavePictureDialog;

namespace SaveWithThisSize {

// Saves the pane's picture as shown when it is in the view (a JPEG current file as JPEG at the
// output settings, any other kind with content that matches the chosen name's extension; a name of
// an extension that no kind written has is refused with the error box) to a name chosen in `dialog`, the
// writing as a job of `jobs`; then re-reads the pane's list and calls `thenClose`, also when nothing was to
// be saved. A failure goes to the error box instead, and "Annuler" to nothing: the view stays open.
void save(const EnlargedView &view, TSavePictureDialog &dialog, Pane &pane, JobRunner &jobs,
    const std::function<void()> &thenClose);

} // namespace SaveWithThisSize
