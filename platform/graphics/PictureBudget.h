#pragma once

// How large a decoded picture may be. A header can claim any size (a few hundred bytes
// of JPEG may announce 30000 x 30000 pixels); decoding such a claim at full size would
// take the machine's memory, so every full-size decode first asks here. A quarter of
// the physical memory leaves room for the program and the rest of the desktop and
// still holds photos of 100 megapixels and more.

#include <QSize>
#include <QString>

class QImageReader;

namespace PictureBudget {

// The most bytes one decoded picture may take.
qint64 bytes();

// The most bytes a picture decoded only to be shown may take: a share of the budget, and no more
// than a photo of 170 megapixels needs, whatever the machine. A picture larger than that at the
// scale it is drawn at shows the part that is exposed, or a coarser scale of itself.
qint64 shownBytes();

// Whether a picture of `size` at `bytesPerPixel` fits.
bool fits(QSize size, int bytesPerPixel);

// The error text for a picture that does not fit.
QString tooLargeText(QSize size);

// Lets a Qt image reader allocate up to the budget (its own default limit is far lower
// than a large photo needs, and no picture beyond the budget should be tried).
void applyTo(QImageReader &reader);

} // namespace PictureBudget
