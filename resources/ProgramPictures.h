#pragma once

// The program's own pictures, kept as XPM text in resources/glyphs.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace ProgramPictures {
QIcon programIcon();
// The buttons' glyphs: the pixel art, and the icon that shows it sharp on a scaled screen.
QPixmap rootButtonGlyph(); // a folder crossed by a backslash
QPixmap parentButtonGlyph(); // a folder with an arrow pointing up and left
QIcon rootButtonIcon();
QIcon parentButtonIcon();
QPixmap bin(); // a grey waste bin, 32 x 32
// The cursors are made for the application's screens: make them once the application exists.
QCursor handCursor(); // "HANDFLAT": a flat open hand, hot spot at the top-left corner
QCursor dragCursor(); // an arrow carrying one sheet, for a drag of at most one file
QCursor multiDragCursor(); // an arrow carrying a stack of sheets, for two files or more
} // namespace ProgramPictures
