#pragma once

// The picture of the file selected in a pane, and files dropped on the window.

#include "panes/Pane.h"
#include "platform/graphics/PictureReadAhead.h"

#include <QSize>

class QLabel;

namespace PanePreview {

// Whether a picture of `natural` size is stretched in a frame of outer size `frame`.
bool stretches(QSize natural, QSize frame);
// The scale n/8 at which the pane will draw a JPEG picture of a given natural size, as a
// selection now would: stretched to its control in the frame, or at its own size.
PictureReadAhead::ScaleRule shownScale(const Pane &pane);
// Has the neighbours of the pane's current file decoded ahead at the scale the pane shows,
// and the current file itself when only a part of it shows.
void readAround(Pane &pane);

// Loads the pane's selected file into its picture and decides the stretch.
// `pathLabel` is the enlarged view's caption once that exists.
void showSelection(Pane &pane, QLabel *pathLabel);

// The Stretch box follows the user's choice.
void applyStretchBox(Pane &pane);

// Opens the folder of a dropped file in the pane and shows the file's picture.
void openDroppedFile(Pane &pane, const QString &fileName);

} // namespace PanePreview
