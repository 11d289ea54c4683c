#pragma once

// Writes a drawing over white as a picture file, a band of rows at a time: each band is drawn
// into an image of its own and handed to the file, so that memory holds the drawing's pixels and
// one band, however large the picture written. Runs on any thread (QImage and QPainter only).
// The content matches the name as PictureWriter's does, with the same bytes PictureWriter::save
// writes for the whole drawing: BMP rows go to their place in the bottom-up file, JPEG and PNG
// rows to the encoder as they are drawn. GIF and icon files, which their writers take whole, are drawn
// whole, up to a size; a larger one is refused before anything is drawn.

#include "platform/graphics/JpegCodec.h"

#include <QSize>
#include <QString>

class JobProgress;
class PictureDrawing;

namespace BandedPictureWriter {

// The memory a band takes at most (one row at least).
constexpr qint64 BandBytes = 16 * 1024 * 1024;
// The largest picture drawn whole for a writer that takes it whole (GIF, icon).
constexpr qint64 WholePictureBytes = 64 * 1024 * 1024;

// Rows of a band of a picture `width` pixels wide.
int bandRows(int width);

// Writes `drawing` over white on a canvas of `size` to `path`. Reports the rows written to
// `progress` and stops between two bands once it is cancelled (EAbort), leaving no file. A
// picture its kind cannot hold is refused (EFCreateError) before anything is drawn; the errors
// of writing are PictureWriter::save's. `rowsPerBand` 0: as many as BandBytes hold. A JPEG
// carries `carried` from the photo it was made from.
void save(const PictureDrawing &drawing, QSize size, const QString &path, JobProgress &progress,
    int rowsPerBand = 0, const JpegCodec::Markers &carried = {});

} // namespace BandedPictureWriter
