#include "platform/graphics/TJPEGImage.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"
#include "platform/sysutils/StreamErrors.h"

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

// The device's extent in the units the painter's transform maps to. A widget counts its size in
// the program's units while its painter maps them to device pixels (on a scaled screen the
// transform holds the screen's ratio); an image or a printer counts in its own pixels already.
QSizeF transformedExtent(const QPaintDevice &device)
{
    const QSizeF size(device.width(), device.height());
    return device.devType() == QInternal::Widget ? size * device.devicePixelRatioF() : size;
}

// What the painter can reach, in its own coordinates; `fallback` where the device does
// not say (a device without a size of its own, such as a recording).
QRectF paintableArea(const QPainter &painter, const QRectF &fallback)
{
    const QPaintDevice *device = painter.device();
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!device || !invertible || device->width() <= 0 || device->height() <= 0)
        return fallback;
    QRectF area = toLogical.mapRect(QRectF(QPointF(0, 0), transformedExtent(*device)));
    if (painter.hasClipping())
        area &= painter.clipBoundingRect();
    return area;
}

// What `size` pixels take decoded, in 24-bit colour.
qint64 decodedBytes(QSize size)
{
    return qint64(size.width()) * size.height() * 3;
}

} // namespace

void TJPEGImage::loadFromBytes(const QByteArray &bytes)
{
    setData(bytes, nullptr);
}

void TJPEGImage::loadFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    setData(QByteArray(), file);
}

void TJPEGImage::loadHeaderFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    setData(QByteArray(), file, Refusal::BeyondBudget);
}

JpegCodec::Source TJPEGImage::source() const
{
    if (m_file)
        return *m_file;
    return m_data;
}

QByteArray TJPEGImage::data() const
{
    if (!m_file)
        return m_data;
    QByteArray bytes = m_file->read(0, m_file->size());
    // A file gone, replaced or cut short since it was opened does not hold this picture's bytes:
    // nothing is written from it.
    if (bytes.size() != m_file->size())
        throw fileOpenError(m_file->path());
    return bytes;
}

void TJPEGImage::setData(QByteArray data, std::shared_ptr<const PictureFile> file, Refusal refusal)
{
    const JpegCodec::Header header = file ? JpegCodec::readHeader(*file) : JpegCodec::readHeader(data);
    // A few hundred bytes may claim 65500 x 65500 pixels: a selection refuses at once what no
    // decode of it could hold, rather than decoding a coarse scale of grey rows first.
    if (refusal == Refusal::BeyondBudget && !PictureBudget::fits(header.size, 3))
        throw EJPEG(PictureBudget::tooLargeText(header.size));
    m_data = std::move(data);
    m_file = std::move(file);
    m_size = header.size;
    m_progressive = header.progressive;
    forgetDecoded();
    m_drawError.clear();
    m_pixelSource = nullptr;
    Q_EMIT changed();
}

void TJPEGImage::keepDecoded(QImage image, int scaleNum, QRect part) const
{
    m_decoded = std::move(image);
    m_decodedScale = scaleNum;
    m_decodedPart = part;
    m_shown = PictureBudget::ShownPixels::hold(m_decoded);
}

void TJPEGImage::forgetDecoded() const
{
    m_decoded = QImage();
    m_shown = {};
    m_decodedScale = 0;
    m_decodedPart = QRect();
}

void TJPEGImage::releaseFile() const
{
    if (m_file)
        m_file->release();
}

void TJPEGImage::assign(const QImage &image, int quality)
{
    setData(JpegCodec::encode(image, quality), nullptr);
}

QRect TJPEGImage::decodedRegion() const
{
    if (m_decoded.isNull())
        return {};
    return m_decodedPart.isNull() ? QRect(QPoint(0, 0), JpegCodec::scaledSize(m_size, m_decodedScale))
                                  : m_decodedPart;
}

QImage TJPEGImage::imageAtScale(int scaleNum) const
{
    if (empty())
        return {};
    if (keptWhole(scaleNum))
        return m_decoded;
    if (takeFromSource(scaleNum, true))
        return m_decoded;
    // What was kept goes first: the new pixels are never held beside it.
    forgetDecoded();
    QImage decoded = JpegCodec::decode(source(), scaleNum);
    ++m_decodeCount;
    keepDecoded(std::move(decoded), scaleNum, QRect());
    releaseFile();
    return m_decoded;
}

QImage TJPEGImage::readyImage(int scaleNum) const
{
    if (empty() || !(keptWhole(scaleNum) || takeFromSource(scaleNum, false)))
        return {};
    return m_decoded;
}

bool TJPEGImage::adoptDecoded(const QImage &image, int scaleNum) const
{
    if (empty() || scaleNum < 1 || scaleNum > 8 || image.isNull()
        || image.size() != JpegCodec::scaledSize(m_size, scaleNum))
        return false;
    keepDecoded(image, scaleNum, QRect());
    m_drawError.clear();
    releaseFile();
    return true;
}

bool TJPEGImage::readsContent(const std::shared_ptr<const PictureFile> &file, const QByteArray &bytes) const
{
    return m_file ? m_file == file : (!file && m_data.isSharedWith(bytes));
}

bool TJPEGImage::adoptDecodedPart(const QImage &image, int scaleNum, QRect region,
    const std::shared_ptr<const PictureFile> &file, const QByteArray &bytes) const
{
    if (empty() || !readsContent(file, bytes) || scaleNum < 1 || scaleNum > 8 || image.isNull())
        return false;
    if (image.size() != (region.isNull() ? JpegCodec::scaledSize(m_size, scaleNum) : region.size()))
        return false;
    ++m_decodeCount;
    keepDecoded(image, scaleNum, region);
    releaseFile();
    return true;
}

bool TJPEGImage::adoptDrawError(
    const QString &message, const std::shared_ptr<const PictureFile> &file, const QByteArray &bytes) const
{
    if (empty() || message.isEmpty() || !m_drawError.isEmpty() || !readsContent(file, bytes))
        return false;
    m_drawError = message;
    Q_EMIT drawFailed(m_drawError);
    return true;
}

bool TJPEGImage::takeFromSource(int scaleNum, bool waitForRunning) const
{
    // Kept after a miss: a later draw at another scale may find its pixels there.
    if (!m_pixelSource || !adoptDecoded(m_pixelSource(scaleNum, waitForRunning), scaleNum))
        return false;
    m_pixelSource = nullptr;
    return true;
}

bool TJPEGImage::keptWhole(int scaleNum) const
{
    return !m_decoded.isNull() && m_decodedPart.isNull() && m_decodedScale >= scaleNum;
}

bool TJPEGImage::drawsPartFromWhole(int scaleNum, QRect region) const
{
    if (keptWhole(scaleNum))
        return true;
    const bool partKept = !m_decoded.isNull() && !m_decodedPart.isNull() && m_decodedScale == scaleNum;
    if (partKept && m_decodedPart.contains(region))
        return false;
    // The first look shows only what is made already: its own part decodes faster than the
    // whole. Once the picture moves, the whole being made elsewhere is further on than a
    // decode of ours would be.
    if (takeFromSource(scaleNum, partKept))
        return true;
    // Within the share of memory that pictures read ahead may take: beyond it, a picture
    // shows part by part as it moves.
    const QSize scaled = JpegCodec::scaledSize(m_size, scaleNum);
    return partKept && decodedBytes(scaled) <= PictureBudget::shownBytes();
}

QImage TJPEGImage::fullImage() const
{
    const QImage image = imageAtScale(8);
    // A kept picture finer than 8/8 does not exist, so the kept one has the full size.
    return image;
}

QRect TJPEGImage::visibleRegion(const QPainter &painter, const QRectF &target, QSize scaled) const
{
    const QRectF visible = target & paintableArea(painter, target);
    if (visible.isEmpty())
        return {};
    const double sx = scaled.width() / target.width();
    const double sy = scaled.height() / target.height();
    const QRectF part((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy, visible.width() * sx,
        visible.height() * sy);
    return part.toAlignedRect() & QRect(QPoint(0, 0), scaled);
}

void TJPEGImage::drawRegion(
    QPainter &painter, const QRectF &target, int scaleNum, QSize scaled, QRect region) const
{
    const bool kept = !m_decoded.isNull() && m_decodedScale == scaleNum && decodedRegion().contains(region);
    // Painted for a print that decodes elsewhere: the part is noted, and painted once handed over.
    if (!kept && m_partNotes) {
        m_partNotes->note(*this, m_file, m_data, scaleNum, region);
        return;
    }
    if (!kept) {
        forgetDecoded();
        QImage decoded = JpegCodec::decodeRegion(source(), scaleNum, region);
        ++m_decodeCount;
        keepDecoded(std::move(decoded), scaleNum, region);
    }
    const QRect held = decodedRegion();
    const double sx = target.width() / scaled.width();
    const double sy = target.height() / scaled.height();
    const QRectF into(target.x() + region.x() * sx, target.y() + region.y() * sy, region.width() * sx,
        region.height() * sy);
    painter.drawImage(into, m_decoded, QRectF(region.translated(-held.topLeft())));
}

void TJPEGImage::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    Q_UNUSED(transparent); // JPEG pictures stay opaque
    // A picture that failed once fails again: no decode at every repaint.
    if (empty() || target.isEmpty() || !m_drawError.isEmpty())
        return;
    try {
        int scaleNum = JpegCodec::scaleFor(m_size, deviceSize(painter, target));
        QSize scaled = JpegCodec::scaledSize(m_size, scaleNum);
        QRect region = visibleRegion(painter, target, scaled);
        // An exposed part too large to be decoded only to be shown (a header may claim 30000 x
        // 30000 pixels, and the control be as large) shows at a coarser scale; beyond even the
        // coarsest, the target stays as it was.
        while (scaleNum > 1 && decodedBytes(region.size()) > PictureBudget::shownBytes()) {
            --scaleNum;
            scaled = JpegCodec::scaledSize(m_size, scaleNum);
            region = visibleRegion(painter, target, scaled);
        }
        if (region.isEmpty() || decodedBytes(region.size()) > PictureBudget::shownBytes())
            return;
        // A picture kept whole at this scale or finer serves every part of itself.
        if (region == QRect(QPoint(0, 0), scaled) || drawsPartFromWhole(scaleNum, region)) {
            if (!keptWhole(scaleNum) && m_partNotes) {
                m_partNotes->note(*this, m_file, m_data, scaleNum, QRect());
                return;
            }
            painter.drawImage(target, imageAtScale(scaleNum));
        } else {
            drawRegion(painter, target, scaleNum, scaled, region);
        }
        releaseFile();
    } catch (const Exception &error) {
        releaseFile();
        // Drawing runs inside a paint event, where no error may pass: it is told afterwards. A
        // file that has gone since it was shown (its card unmounted) or is another file now says
        // so, rather than the decoder's number for a read that failed.
        m_drawError
            = m_file && !m_file->reachable() ? fileOpenError(m_file->path()).message() : error.message();
        Q_EMIT drawFailed(m_drawError);
    }
}

void TJPEGImage::saveToFile(const QString &path) const
{
    writeFileAtomically(path, data());
}
