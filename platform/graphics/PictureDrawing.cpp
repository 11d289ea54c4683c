#include "platform/graphics/PictureDrawing.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TMetafile.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <mutex>

namespace {

// The size the target covers on a device that the painter reaches untransformed: what a
// JPEG picture is decoded for when drawn there.
QSize deviceSizeOf(const QRectF &target)
{
    return {int(std::ceil(target.width())), int(std::ceil(target.height()))};
}

} // namespace

struct PictureDrawing::JpegWhole {
    JpegSource source;
    TJPEGImage::PixelSource madeElsewhere; // pixels being read ahead, waited for rather than made twice
    std::mutex decoding;
    QImage image; // null until decoded
};

struct PictureDrawing::DecodedWhole {
    TDecodedImage::WholeSource source;
    std::mutex decoding;
    bool opaque = false; // alpha laid over white, as the graphic's draw() does
    bool made = false;
    DecodedPicture picture;
};

QImage PictureDrawing::JpegSource::decodeRegion(QRect part) const
{
    return file ? JpegCodec::decodeRegion(JpegCodec::Source(*file), scaleNum, part)
                : JpegCodec::decodeRegion(JpegCodec::Source(bytes), scaleNum, part);
}

QImage PictureDrawing::JpegSource::decode() const
{
    return file ? JpegCodec::decode(JpegCodec::Source(*file), scaleNum)
                : JpegCodec::decode(JpegCodec::Source(bytes), scaleNum);
}

PictureDrawing PictureDrawing::of(
    const TGraphic &graphic, const QRectF &target, bool transparent, bool smooth)
{
    PictureDrawing drawing;
    drawing.m_target = target;
    drawing.m_smooth = smooth;
    if (graphic.empty())
        return drawing;
    if (const auto *bitmap = qobject_cast<const TBitmap *>(&graphic)) {
        drawing.m_image = bitmap->drawnImage(transparent);
    } else if (const auto *jpeg = qobject_cast<const TJPEGImage *>(&graphic)) {
        // The whole picture at the scale its draw() would take for a target this size.
        if (!target.isEmpty()) {
            const QSize natural(jpeg->width(), jpeg->height());
            JpegSource source;
            source.scaleNum = JpegCodec::scaleFor(natural, deviceSizeOf(target));
            source.scaled = JpegCodec::scaledSize(natural, source.scaleNum);
            drawing.m_image = jpeg->readyImage(source.scaleNum);
            if (drawing.m_image.isNull()) {
                source.file = jpeg->file();
                if (!source.file)
                    source.bytes = jpeg->data();
                const qint64 bytes = PictureBudget::byteCount(source.scaled, 4);
                if (bytes <= PictureBudget::bytes() / 4) {
                    drawing.m_jpegWhole = std::make_shared<JpegWhole>();
                    drawing.m_jpegWhole->source = std::move(source);
                    drawing.m_jpegWhole->madeElsewhere = jpeg->pixelSource();
                } else {
                    drawing.m_jpegPart = std::make_shared<JpegSource>(std::move(source));
                }
            }
        }
    } else if (const auto *gif = qobject_cast<const TGIFImage *>(&graphic)) {
        drawing.m_image = gif->currentImage();
        if (!transparent && !drawing.m_image.isNull())
            drawing.m_fill = gif->transparentColor().isValid() ? gif->transparentColor() : QColor(Qt::white);
    } else if (qobject_cast<const TIcon *>(&graphic)) {
        drawing.m_image = graphic.toImage();
        drawing.m_target = QRectF(target.topLeft(), QSizeF(TIcon::StandardSize, TIcon::StandardSize));
    } else if (const auto *metafile = qobject_cast<const TMetafile *>(&graphic)) {
        drawing.m_svg = metafile->svg();
    } else if (const auto *decoded = qobject_cast<const TDecodedImage *>(&graphic)) {
        drawing.m_decodedWhole = std::make_shared<DecodedWhole>();
        drawing.m_decodedWhole->source = decoded->wholeSource();
        drawing.m_decodedWhole->opaque = !transparent;
    } else {
        drawing.m_image = graphic.toImage();
    }
    return drawing;
}

void PictureDrawing::draw(QPainter &painter) const
{
    if (empty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    if (m_fill.isValid())
        painter.fillRect(m_target, m_fill);
    if (m_jpegPart) {
        drawJpegPart(painter);
        return;
    }
    if (!m_svg.isEmpty()) {
        // A renderer of its own: the graphic's belongs to the window's thread.
        QSvgRenderer renderer(m_svg);
        renderer.render(&painter, m_target);
        return;
    }
    if (m_decodedWhole) {
        const QImage &image = decodedWhole().image;
        if (m_decodedWhole->opaque && image.hasAlphaChannel())
            painter.fillRect(m_target, Qt::white);
        painter.drawImage(m_target, image);
        return;
    }
    painter.drawImage(m_target, m_jpegWhole ? jpegWholeImage() : m_image);
}

const DecodedPicture &PictureDrawing::decodedWhole() const
{
    // Made by the first draw for every later one and every copy; a failed decode is tried again.
    const std::lock_guard<std::mutex> lock(m_decodedWhole->decoding);
    DecodedWhole &whole = *m_decodedWhole;
    if (!whole.made) {
        whole.picture = whole.source();
        whole.made = true;
        whole.source = nullptr;
    }
    return whole.picture;
}

JpegCodec::Markers PictureDrawing::carriedMarkers() const
{
    return m_decodedWhole ? decodedWhole().carried : JpegCodec::Markers {};
}

QImage PictureDrawing::jpegWholeImage() const
{
    // Decoded by the first draw; a failed decode leaves it null for the next to try again.
    const std::lock_guard<std::mutex> lock(m_jpegWhole->decoding);
    JpegWhole &whole = *m_jpegWhole;
    if (whole.image.isNull() && whole.madeElsewhere) {
        QImage made = whole.madeElsewhere(whole.source.scaleNum, true);
        whole.madeElsewhere = nullptr;
        if (made.size() == whole.source.scaled)
            whole.image = std::move(made);
    }
    if (whole.image.isNull())
        whole.image = whole.source.decode();
    return m_jpegWhole->image;
}

void PictureDrawing::drawJpegPart(QPainter &painter) const
{
    // What the device shows of the target, in the picture's pixels at its scale, with two pixels
    // more on each side: the smoothing at the part's edge reads its neighbours.
    const QPaintDevice &device = *painter.device();
    const QRectF shown
        = painter.deviceTransform().inverted().mapRect(QRectF(0, 0, device.width(), device.height()))
        & m_target;
    if (shown.isEmpty())
        return;
    const QSize scaled = m_jpegPart->scaled;
    const double sx = scaled.width() / m_target.width(), sy = scaled.height() / m_target.height();
    const QRect part = QRectF((shown.x() - m_target.x()) * sx, (shown.y() - m_target.y()) * sy,
                           shown.width() * sx, shown.height() * sy)
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2)
        & QRect(QPoint(0, 0), scaled);
    const QImage pixels = m_jpegPart->decodeRegion(part);
    const QRectF onTarget(
        m_target.x() + part.x() / sx, m_target.y() + part.y() / sy, part.width() / sx, part.height() / sy);
    painter.drawImage(onTarget, pixels);
}
