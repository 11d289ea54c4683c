// Fuzz target: the JPEG decodes of a part of a picture, as the enlarged view, printing and
// conversion ask for them: regions of the upright picture at several scales, the stored rows a
// band at a time, a picture larger than its control drawn where only a part of it shows and then
// moved, and the drawing a worker takes away, drawn a band of rows at a time.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/TJPEGImage.h"

namespace {

// Beyond this, a whole picture is not decoded here: a claimed size is only ever taken a part at
// a time.
constexpr qint64 MaxWholePixels = 4096 * 4096;

qint64 pixels(QSize size)
{
    return qint64(size.width()) * size.height();
}

void decodeRegions(const QByteArray &bytes, QSize natural)
{
    for (const int scale : {1, 3, 8}) {
        const QSize scaled = JpegCodec::scaledSize(natural, scale);
        QList<QRect> regions {QRect(3, 5, 37, 29), QRect(-4, -4, 12, 9)};
        if (pixels(scaled) <= MaxWholePixels) {
            // Within, across the right and bottom edges, and one pixel in the corner.
            regions << QRect(QPoint(scaled.width() / 3, scaled.height() / 3), scaled / 3)
                    << QRect(scaled.width() - 5, scaled.height() / 2, 40, 40)
                    << QRect(scaled.width() - 1, scaled.height() - 1, 1, 1);
        }
        for (const QRect &region : regions) {
            try {
                (void)JpegCodec::decodeRegion(bytes, scale, region);
            } catch (const Exception &) { }
        }
    }
}

void decodeStoredBands(const QByteArray &bytes, QSize natural)
{
    if (pixels(natural) > MaxWholePixels)
        return;
    try {
        (void)JpegCodec::decodeStoredBands(bytes, 7, [](int, int, const uchar *, qsizetype) {});
    } catch (const Exception &) { }
}

// At its natural size in a small control, a part shows; then the picture moves.
void drawParts(const TJPEGImage &jpeg, QSize natural)
{
    QImage control(64, 48, QImage::Format_RGB32);
    QPainter painter(&control);
    for (const QPointF offset : {QPointF(-16, -8), QPointF(-40, -24), QPointF(-16, -8)})
        jpeg.draw(painter, QRectF(offset, QSizeF(natural)), false);
}

// What printing and saving take from the picture, drawn a band of rows at a time.
void drawBands(const TJPEGImage &jpeg, QSize natural)
{
    // Between the two, the whole picture at full size would be decoded for a drawing.
    const bool whole = pixels(natural) * 4 <= PictureBudget::bytes() / 4;
    if (whole && pixels(natural) > MaxWholePixels)
        return;
    const PictureDrawing drawing
        = PictureDrawing::of(jpeg, QRectF(QPointF(0, 0), QSizeF(natural)), false, true);
    QImage band(qMin(natural.width(), 64), 16, QImage::Format_RGB32);
    for (const int top : {0, 16, natural.height() / 2}) {
        QPainter painter(&band);
        painter.translate(0, -top);
        try {
            drawing.draw(painter);
        } catch (const Exception &) { }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGraphic::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TJPEGImage jpeg;
    try {
        jpeg.loadFromBytes(bytes);
    } catch (const Exception &) {
        return 0;
    }
    const QSize natural(jpeg.width(), jpeg.height());
    decodeRegions(bytes, natural);
    decodeStoredBands(bytes, natural);
    drawParts(jpeg, natural);
    drawBands(jpeg, natural);
    return 0;
}
