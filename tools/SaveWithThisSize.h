#pragma once

// "Save with this size": the picture of the enlarged view written at the size the view
// shows it, to a name chosen in the save dialog, after which the view closes.

#include "panes/Pane.h"

class TForm2;

namespace SaveWithThisSize {

// Saves the pane's picture as shown when it is in the view (a JPEG current file as JPEG at the
// output settings, any other kind with content that matches the chosen name's extension), then
// re-reads the pane's list and closes the view, whether or not anything was saved.
void save(TForm2 &form, Pane &pane);

} // namespace SaveWithThisSize
