#pragma once

// Our own pixel art (glyphs, cursors) on a scaled screen. Each pixel of the art becomes a
// block of device pixels, copied without smoothing, so that a glyph at 200 % is as sharp as at
// 100 % instead of a blur of the 16-pixel picture; the device pixel ratio set on every copy
// keeps its size and a cursor's hot spot in the program's own units.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>

namespace PixelArt {

// `art` at `ratio` device pixels per pixel, nearest neighbour.
QPixmap scaled(const QPixmap &art, qreal ratio);
// An icon that has `art` ready at 100 %, 200 % and 300 %: Qt picks the copy for the screen's
// ratio and scales only between them, at fractional ratios.
QIcon icon(const QPixmap &art);
// A cursor of `art` for the application's screens, `hotSpot` in the art's pixels.
QCursor cursor(const QPixmap &art, QPoint hotSpot);

} // namespace PixelArt
