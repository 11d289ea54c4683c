#include "platform/graphics/TJPEGImage.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/sysutils/Exceptions.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace {

// The size in device pixels that `target` covers once the painter's transform applies.
QSize deviceSize(const QPainter &painter, const QRectF &target)
{
    const QTransform &t = painter.deviceTransform();
    const double sx = std::hypot(t.m11(), t.m12());
    const double sy = std::hypot(t.m21(), t.m22());
    return {int(std::ceil(target.width() * sx)), int(std::ceil(target.height() * sy))};
}

} // namespace

void TJPEGImage::loadFromBytes(const QByteArray &bytes)
{
    setData(bytes);
}

void TJPEGImage::setData(QByteArray data)
{
    const JpegCodec::Header header = JpegCodec::readHeader(data);
    m_data = std::move(data);
    m_size = header.size;
    m_progressive = header.progressive;
    m_decoded = QImage();
    m_decodedScale = 0;
    m_drawError.clear();
    Q_EMIT changed();
}

void TJPEGImage::assign(const QImage &image, int quality)
{
    setData(JpegCodec::encode(image, quality));
}

QImage TJPEGImage::imageAtScale(int scaleNum) const
{
    if (m_data.isEmpty())
        return {};
    if (m_decodedScale >= scaleNum)
        return m_decoded;
    QImage decoded = JpegCodec::decode(m_data, scaleNum);
    ++m_decodeCount;
    m_decoded = std::move(decoded);
    m_decodedScale = scaleNum;
    return m_decoded;
}

QImage TJPEGImage::fullImage() const
{
    const QImage image = imageAtScale(8);
    // A kept picture finer than 8/8 does not exist, so the kept one has the full size.
    return image;
}

void TJPEGImage::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    Q_UNUSED(transparent); // JPEG pictures stay opaque
    // A picture that failed once fails again: no decode at every repaint.
    if (m_data.isEmpty() || target.isEmpty() || !m_drawError.isEmpty())
        return;
    try {
        const QImage image = imageAtScale(JpegCodec::scaleFor(m_size, deviceSize(painter, target)));
        painter.drawImage(target, image);
    } catch (const Exception &error) {
        // Drawing runs inside a paint event, where no error may pass.
        m_drawError = error.message();
    }
}

void TJPEGImage::saveToFile(const QString &path) const
{
    writeFileAtomically(path, m_data);
}
