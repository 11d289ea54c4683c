#pragma once

// "Save with this size": the picture of the enlarged view written at the size the view
// shows it, to a name chosen in the save dialog, after which the view closes.

#include "panes/Pane.h"

class EnlargedView;
class TSavePictureDialog;

namespace SaveWithThisSize {

// Saves the pane's picture as shown when it is in the view (a JPEG current file as JPEG at the
// output settings, any other kind with content that matches the chosen name's extension) to a name
// chosen in `dialog`, then re-reads the pane's list, whether or not anything was saved. The caller
// closes the view after.
void save(const EnlargedView &view, TSavePictureDialog &dialog, Pane &pane);

} // namespace SaveWithThisSize
