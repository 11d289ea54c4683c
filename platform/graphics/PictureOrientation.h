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

// The part of the upright picture that `stored`, a part of the stored picture, holds.
QRect uprightRegion(QRect stored, QSize storedSize, int orientation);

// Puts the stored rows `top` .. `top + count - 1`, held in `band` from its first row on, at their
// places in `upright`, the upright picture of a stored one of size `stored` (24 or 32 bits a
// pixel, both alike): a transposing orientation turns a picture a band at a time as it is
// decoded, without a second copy of the whole.
void placeStoredRows(const QImage &band, int top, int count, QSize stored, int orientation, QImage &upright);

// The upright picture of `stored` (24 or 32 bits a pixel). Mirrors are made in place; a
// transposing orientation makes a new picture, a null one when memory runs out.
QImage upright(QImage stored, int orientation);

// Reverses the order of the `width` pixels of 3 bytes each in `row`.
void mirrorRow(uchar *row, int width);

} // namespace PictureOrientation
