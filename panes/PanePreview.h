#pragma once

// The picture of the file selected in a pane (the Pane's preview is in PanePreview.cpp), and the
// rules it shares with the commands.

#include <QSize>
#include <QString>

namespace PanePreview {

// The extension of a path as spelled, from the last dot of its name, dot included; empty when none.
QString extensionOf(const QString &path);
// The upper-cased extension of a path, dot included (".JPG"); empty when it has none.
QString upperExtension(const QString &path);

// Whether a picture of `natural` size is stretched in a frame of outer size `frame`.
bool stretches(QSize natural, QSize frame);

} // namespace PanePreview
