#pragma once

// Turning pixels stored as a camera held them into the upright picture, and back for the
// parts of it: a photo tagged with an EXIF orientation is shown, printed and converted upright,
// and a part of the upright picture is decoded from the matching part of the stored one.
// Orientations are the EXIF values 1..8 (ExifData::Orientation); anything else is upright.

#include <QImage>
#include <QRect>
#include <QSize>

namespace PictureOrientation {

// Whether the orientation swaps rows and columns (5 to 8).
bool transposes(int orientation);
// Whether the upright picture's rows run in the stored order but right to left (2, 3).
bool mirrorsRows(int orientation);
// Whether the upright picture's top row is the stored bottom row (3, 4).
bool flipsRows(int orientation);

// The size of the upright picture whose pixels are stored at `stored`.
QSize uprightSize(QSize stored, int orientation);

// The part of the stored picture (of size `stored`) that holds `upright`, a part of the
// upright picture.
QRect storedRegion(QRect upright, QSize stored, int orientation);

// The upright picture of `stored` (24 or 32 bits a pixel). Mirrors are made in place; a
// transposing orientation makes a new picture, a null one when memory runs out.
QImage upright(QImage stored, int orientation);

// Reverses the order of the `width` pixels of 3 bytes each in `row`.
void mirrorRow(uchar *row, int width);

} // namespace PictureOrientation
