#include "platform/graphics/TDecodedImage.h"

#include <QPainter>

void TDecodedImage::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    if (m_picture.image.isNull())
        return;
    if (!transparent && hasAlpha())
        painter.fillRect(target, Qt::white);
    painter.drawImage(target, m_picture.image);
}

void TDecodedImage::setPicture(DecodedPicture picture)
{
    picture.image = DecodedPicture::kept(picture.image);
    m_picture = std::move(picture);
    Q_EMIT changed();
}

void TDecodedImage::setFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    m_picture.image = DecodedPicture::kept(frame);
    Q_EMIT changed();
}
