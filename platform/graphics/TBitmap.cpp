#include "platform/graphics/TBitmap.h"

#include "platform/graphics/BmpHeader.h"
#include "platform/graphics/IndexedColours.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace {

const QString invalidBitmap = QStringLiteral("Image bitmap incorrecte");

void appendLE16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void appendLE32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

} // namespace

TBitmap::TBitmap(QImage image)
    : m_image(std::move(image))
{ }

void TBitmap::setImage(QImage image)
{
    m_image = IndexedColours::withFullTable(std::move(image));
    m_masked = QImage();
    Q_EMIT changed();
}

void TBitmap::loadFromBytes(const QByteArray &bytes)
{
    const QByteArray readable = BmpHeader::forReader(bytes);
    QBuffer buffer;
    buffer.setData(readable);
    buffer.open(QIODevice::ReadOnly);
    loadFrom(buffer, readable, readable.size());
}

void TBitmap::loadFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    // The headers and the largest colour table fit in far less; the reader takes the
    // header rewritten where it must be, then the rest of the file from the same place on.
    constexpr qint64 HeadBytes = 64 * 1024;
    const QByteArray head = file->read(0, HeadBytes);
    const QByteArray readable = BmpHeader::forReader(head);
    const std::unique_ptr<QIODevice> device = PictureFile::device(file, readable, head.size());
    loadFrom(*device, readable, device->size());
}

void TBitmap::loadFrom(QIODevice &device, const QByteArray &readable, qint64 size)
{
    if (!readable.startsWith("BM"))
        throw EInvalidGraphic(invalidBitmap);
    const BmpHeader::Facts facts = BmpHeader::read(readable);
    // Up to 8 bits a pixel the picture keeps one byte a pixel, beyond that four.
    if (facts.size.isValid() && !PictureBudget::fits(facts.size, facts.bitCount > 8 ? 4 : 1))
        throw EInvalidGraphic(PictureBudget::tooLargeText(facts.size));
    if (!BmpHeader::rowsFit(facts, size))
        throw EInvalidGraphic(invalidBitmap);
    QImageReader reader(&device, "bmp");
    PictureBudget::applyTo(reader);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(invalidBitmap);
    setImage(IndexedColours::withFullTable(std::move(image)));
}

QColor TBitmap::transparentColor() const
{
    return m_image.isNull() ? QColor() : m_image.pixelColor(0, m_image.height() - 1);
}

void TBitmap::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    if (m_image.isNull())
        return;
    if (!transparent) {
        painter.drawImage(target, m_image);
        return;
    }
    if (m_masked.isNull()) {
        m_masked = m_image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = m_image.pixel(0, m_image.height() - 1);
        for (int y = 0; y < m_masked.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_masked.scanLine(y));
            for (int x = 0; x < m_masked.width(); ++x) {
                if ((line[x] | 0xff000000u) == (key | 0xff000000u))
                    line[x] = 0;
            }
        }
    }
    painter.drawImage(target, m_masked);
}

QByteArray TBitmap::toBmpBytes() const
{
    const QImage rgb = m_image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    const int stride = (w * 3 + 3) & ~3;
    const quint32 headerSize = 14 + 40;
    const quint32 imageSize = quint32(stride) * quint32(h);

    QByteArray bytes;
    bytes.reserve(int(headerSize + imageSize));
    bytes.append("BM", 2);
    appendLE32(bytes, headerSize + imageSize);
    appendLE32(bytes, 0);
    appendLE32(bytes, headerSize);
    appendLE32(bytes, 40); // BITMAPINFOHEADER
    appendLE32(bytes, quint32(w));
    appendLE32(bytes, quint32(h)); // positive: rows bottom-up
    appendLE16(bytes, 1);
    appendLE16(bytes, 24);
    appendLE32(bytes, 0); // BI_RGB
    appendLE32(bytes, imageSize);
    appendLE32(bytes, 3780); // 96 dpi in pixels per metre
    appendLE32(bytes, 3780);
    appendLE32(bytes, 0);
    appendLE32(bytes, 0);

    QByteArray row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        const uchar *src = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(src[3 * x + 2]);
            row[3 * x + 1] = char(src[3 * x + 1]);
            row[3 * x + 2] = char(src[3 * x]);
        }
        bytes.append(row);
    }
    return bytes;
}

void TBitmap::saveToFile(const QString &path) const
{
    writeFileAtomically(path, toBmpBytes());
}
