#pragma once

// The picture of the file selected in a pane (the Pane's preview is in PanePreview.cpp), and the
// rules it shares with the commands.

#include <QSize>
#include <QString>

namespace PanePreview {

// Whether a picture of `natural` size is stretched in a frame of outer size `frame`.
bool stretches(QSize natural, QSize frame);

} // namespace PanePreview
