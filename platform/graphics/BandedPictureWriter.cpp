#include "platform/graphics/BandedPictureWriter.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/PngBandWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "platform/sysutils/StreamErrors.h"

#include <QIODevice>
#include <QPainter>
#include <cstring>

namespace BandedPictureWriter {

namespace {

// Rows top .. top + count of the drawing over white, as the whole canvas would hold them: the
// painter is moved up by `top`, so the drawing's own geometry (and its smoothing, which reads the
// source picture on both sides of a band's edge) is untouched.
QImage drawBand(const PictureDrawing &drawing, int width, int top, int count)
{
    QImage band(width, count, QImage::Format_RGB32);
    if (band.isNull())
        throw Exception(QStringLiteral("Mémoire insuffisante"));
    band.fill(Qt::white);
    QPainter painter(&band);
    painter.translate(0, -top);
    drawing.draw(painter);
    return band;
}

// One band's rows as the BMP file stores them: bottom first, blue-green-red, padded.
QByteArray bmpRowsOf(const QImage &band, qsizetype stride)
{
    QByteArray rows(stride * band.height(), '\0');
    auto *out = reinterpret_cast<uchar *>(rows.data());
    for (int y = band.height() - 1; y >= 0; --y, out += stride) {
        const auto *pixels = reinterpret_cast<const QRgb *>(band.constScanLine(y));
        for (int x = 0; x < band.width(); ++x) {
            out[3 * x] = uchar(qBlue(pixels[x]));
            out[3 * x + 1] = uchar(qGreen(pixels[x]));
            out[3 * x + 2] = uchar(qRed(pixels[x]));
        }
    }
    return rows;
}

// False when the file refused to be positioned; a refused write is the device's error, which the
// writer's commit reports.
bool writeBitmap(
    const PictureDrawing &drawing, QSize size, int rowsPerBand, QIODevice &device, JobProgress &progress)
{
    const qsizetype stride = (qsizetype(size.width()) * 3 + 3) & ~qsizetype(3);
    const QByteArray headers = TBitmap::bmpHeaders(size);
    device.write(headers);
    for (int top = 0; top < size.height(); top += rowsPerBand) {
        const int count = qMin(rowsPerBand, size.height() - top);
        const QImage band = drawBand(drawing, size.width(), top, count);
        // The file is bottom-up: the band's rows, reversed, lie together below those above it.
        const qint64 offset = headers.size() + qint64(stride) * (size.height() - top - count);
        if (!device.seek(offset))
            return false;
        if (device.write(bmpRowsOf(band, stride)) < 0)
            return true;
        progress.bytesDone(top + count, size.height());
        progress.stopIfCancelled();
    }
    return true;
}

void writeJpeg(const PictureDrawing &drawing, QSize size, int rowsPerBand, QIODevice &device,
    JobProgress &progress, const JpegCodec::Markers &carried)
{
    QImage band;
    JpegCodec::encodeBands(
        size, QImage::Format_RGB32, rowsPerBand,
        [&](int top, int count, const uchar **rows) {
            if (top > 0) {
                progress.bytesDone(top, size.height());
                progress.stopIfCancelled();
            }
            band = drawBand(drawing, size.width(), top, count);
            for (int i = 0; i < count; ++i)
                rows[i] = band.constScanLine(i);
        },
        device, JpegCodec::DefaultQuality, carried);
    progress.bytesDone(size.height(), size.height());
    progress.stopIfCancelled();
}

// The drawing over white has no alpha: the file is RGB, as the whole drawing's would be.
void writePng(
    const PictureDrawing &drawing, QSize size, int rowsPerBand, QIODevice &device, JobProgress &progress)
{
    PngBandWriter png(device, size, false);
    for (int top = 0; top < size.height(); top += rowsPerBand) {
        const int count = qMin(rowsPerBand, size.height() - top);
        png.write(drawBand(drawing, size.width(), top, count));
        progress.bytesDone(top + count, size.height());
        progress.stopIfCancelled();
    }
    png.finish();
}

void checkDrawnWhole(QSize size, const QString &kind)
{
    if (PictureBudget::byteCount(size, 4) <= WholePictureBytes)
        return;
    throw EFCreateError(QStringLiteral("Image trop grande pour le format %1 (%2 x %3 pixels)")
                            .arg(kind)
                            .arg(size.width())
                            .arg(size.height()));
}

} // namespace

int bandRows(int width)
{
    return int(qMax<qint64>(1, BandBytes / (qint64(qMax(width, 1)) * 4)));
}

void save(const PictureDrawing &drawing, QSize size, const QString &path, JobProgress &progress,
    int rowsPerBand, const JpegCodec::Markers &carried)
{
    if (size.isEmpty())
        throw fileCreateError(path);
    const PictureWriter::Kind kind = PictureWriter::kindFor(path);
    // Refused before the file is created: no name, not even a staging one, sees a byte.
    if (kind == PictureWriter::Kind::Bitmap)
        TBitmap::checkWritable(size);
    if (kind == PictureWriter::Kind::Gif || kind == PictureWriter::Kind::Icon) {
        checkDrawnWhole(
            size, kind == PictureWriter::Kind::Gif ? QStringLiteral("GIF") : QStringLiteral("ICO"));
        const QImage whole = drawBand(drawing, size.width(), 0, size.height());
        progress.stopIfCancelled();
        PictureWriter::save(whole, path);
        return;
    }
    if (rowsPerBand <= 0)
        rowsPerBand = bandRows(size.width());
    SafeFileWriter writer(path);
    writer.open();
    if (kind == PictureWriter::Kind::Jpeg)
        writeJpeg(drawing, size, rowsPerBand, writer.device(), progress, carried);
    else if (kind == PictureWriter::Kind::Png)
        writePng(drawing, size, rowsPerBand, writer.device(), progress);
    else if (!writeBitmap(drawing, size, rowsPerBand, writer.device(), progress))
        throw fileCreateError(path);
    writer.commit();
}

} // namespace BandedPictureWriter
