#pragma once

// A picture drawn on a printer's page (or a PDF writer's, or an image) in bands of rows: each band
// is drawn over white into an image of bounded size and handed to the page, so that a photo far
// larger than the paper's pixels never takes more memory than its decoded pixels and one band.
// Works from a PictureDrawing, so it runs on any thread while the job draws its page.

#include <QRect>

class JobProgress;
class PictureDrawing;
class QPainter;

namespace PicturePrinting {

// The memory a band takes at most (one row at least).
constexpr qint64 BandBytes = 32 * 1024 * 1024;

// Draws the part of `drawing` that lies within `printable` (the page's printable area, in the
// canvas's device pixels) onto `canvas`, opaque over white, a band at a time, smoothed. Reports
// the rows drawn to `progress` and stops (EAbort) between two bands once it is cancelled; the
// caller then drops the job. `rowsPerBand` 0: as many as BandBytes hold.
void drawInBands(QPainter &canvas, const PictureDrawing &drawing, const QRect &printable,
    JobProgress &progress, int rowsPerBand = 0);

} // namespace PicturePrinting
