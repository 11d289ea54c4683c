#pragma once

// Reads the root window of an X display back, kept apart from Qt's headers since
// Xlib's macros clash with them.

#include <QByteArray>
#include <QColor>

namespace RootWindow {
// The colour of one pixel of the root window on `display`; invalid when it cannot be read.
QColor pixel(const QByteArray &display, int x, int y);
} // namespace RootWindow
