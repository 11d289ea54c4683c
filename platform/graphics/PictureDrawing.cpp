#include "platform/graphics/PictureDrawing.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TMetafile.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace {

// The size the target covers on a device that the painter reaches untransformed: what a
// JPEG picture is decoded for when drawn there.
QSize deviceSizeOf(const QRectF &target)
{
    return {int(std::ceil(target.width())), int(std::ceil(target.height()))};
}

} // namespace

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
            drawing.m_image = jpeg->imageAtScale(JpegCodec::scaleFor(natural, deviceSizeOf(target)));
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
    if (!m_svg.isEmpty()) {
        // A renderer of its own: the graphic's belongs to the window's thread.
        QSvgRenderer renderer(m_svg);
        renderer.render(&painter, m_target);
        return;
    }
    painter.drawImage(m_target, m_image);
}
