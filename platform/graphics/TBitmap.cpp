/*
 * Holds a picture as a QImage, reads it from BMP data, draws it with or without a see-through
 * colour and writes it as a 24-bit BMP. Both loaders first try BitmapRows, and otherwise pass a
 * header made readable to loadFrom(), which checks the claimed size before Qt decodes anything.
 * Either way the result ends in setImage(), which drops the masked copy that drawnImage() builds
 * on demand. On the writing side bmpStride() is the one source of row length for the size check,
 * the headers and the rows, so these agree.
 */
#include "platform/graphics/TBitmap.h"

#include "platform/graphics/BitmapRows.h"
#include "platform/graphics/BmpHeader.h"
#include "platform/graphics/IndexedColours.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

const QString invalidBitmap = QStringLiteral("Image bitmap incorrecte");

// The file header and the 40-byte information header.
constexpr quint32 BmpHeadersSize = 14 + 40;

// Writes the low byte first whatever the machine's own order: 24 goes out as 18 00 in hexadecimal.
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
    // The masked copy belongs to the old picture. It must go before the signal, or a listener that
    // draws at once would be given the old pixels.
    m_masked = QImage();
    Q_EMIT changed();
}

void TBitmap::loadFromBytes(const QByteArray &bytes)
{
    if (const std::optional<BitmapRows> rows = BitmapRows::of(bytes)) {
        setImage(rows->toImage());
        return;
    }
    const QByteArray readable = BmpHeader::forReader(bytes);
    QBuffer buffer;
    buffer.setData(readable);
    buffer.open(QIODevice::ReadOnly);
    loadFrom(buffer, readable, readable.size());
}

void TBitmap::loadFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    if (const std::optional<BitmapRows> rows = BitmapRows::of(file)) {
        setImage(rows->toImage());
        return;
    }
    // The headers and the largest colour table fit in far less; the reader takes the
    // header rewritten where it must be, then the rest of the file from the same place on.
    constexpr qint64 HeadBytes = 64 * 1024;
    const QByteArray head = file->read(0, HeadBytes);
    const QByteArray readable = BmpHeader::forReader(head);
    // The device resumes the file at head.size(), the bytes really read, which is less than
    // HeadBytes for a short file.
    const std::unique_ptr<QIODevice> device = PictureFile::device(file, readable, head.size());
    loadFrom(*device, readable, device->size());
}

// `readable` may be only the start of the data, so `size` gives the full length separately. The
// current picture is replaced in the last step, so a throw from any check leaves it as it was.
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
    // Run-length rows are not bounded by the file as stored rows are: 119 bytes may claim
    // 16000 x 16000 pixels. An indexed picture drawn see-through takes four bytes a pixel.
    if (!facts.uncompressed && facts.size.isValid()
        && !PictureBudget::fitsPacked(facts.size, 4, size, PictureBudget::RunLengthPixelsPerByte))
        throw EInvalidGraphic(PictureBudget::beyondFileText(facts.size, size));
    QImageReader reader(&device, "bmp");
    PictureBudget::applyTo(reader);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(invalidBitmap);
    setImage(IndexedColours::withFullTable(std::move(image)));
}

QColor TBitmap::transparentColor() const
{
    // The bottom-left pixel, the same one drawnImage() takes as its key; an invalid colour when
    // there is no picture.
    return m_image.isNull() ? QColor() : m_image.pixelColor(0, m_image.height() - 1);
}

void TBitmap::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    if (!m_image.isNull())
        painter.drawImage(target, drawnImage(transparent));
}

// The see-through copy is made at the first request and kept until setImage(), so this const
// method may write m_masked. The reference returned is to a member, whose content changes with the
// next picture.
const QImage &TBitmap::drawnImage(bool transparent) const
{
    if (!transparent || m_image.isNull())
        return m_image;
    if (m_masked.isNull()) {
        m_masked = m_image.convertToFormat(QImage::Format_ARGB32);
        // pixel() gives the colour itself even for an indexed picture, so it can be compared with
        // the converted rows.
        const QRgb key = m_image.pixel(0, m_image.height() - 1);
        for (int y = 0; y < m_masked.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_masked.scanLine(y));
            for (int x = 0; x < m_masked.width(); ++x) {
                // Alpha is forced to full on both sides so that colour alone decides: 0x00ff00ff
                // matches 0xffff00ff. Matches become fully transparent; other pixels keep their
                // own alpha.
                if ((line[x] | 0xff000000u) == (key | 0xff000000u))
                    line[x] = 0;
            }
        }
    }
    return m_masked;
}

// For 10 x 4 pixels the stride is 32, so the file takes 54 + 4 * 32 = 182 bytes.
qint64 TBitmap::bmpFileSize(QSize size)
{
    // Saturated rather than wrapped: a claimed size past 64 bits stays beyond what BMP holds.
    const qint64 pixels = PictureBudget::byteCount(bmpStride(size.width()), size.height(), 1);
    return pixels > std::numeric_limits<qint64>::max() - BmpHeadersSize ? pixels : BmpHeadersSize + pixels;
}

void TBitmap::checkWritable(QSize size)
{
    // The header stores the file size in 32 bits. 30000 x 30000 pixels (2,700,000,054 bytes) pass;
    // 40000 x 40000 (about 4.8 billion) do not.
    if (bmpFileSize(size) <= qint64(std::numeric_limits<quint32>::max()))
        return;
    throw EFCreateError(
        QStringLiteral("Image trop grande pour le format BMP (%1 x %2 pixels) : un fichier BMP ne peut "
                       "dépasser 4 Go")
            .arg(size.width())
            .arg(size.height()));
}

qsizetype TBitmap::bmpStride(int width)
{
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 and gets 16, width 4 needs
    // exactly 12.
    return (qsizetype(width) * 3 + 3) & ~qsizetype(3);
}

// The size must have passed checkWritable(), as the casts to 32 bits would wrap beyond it. For 2 x
// 2 pixels the rows take 16 bytes and the file 70.
QByteArray TBitmap::bmpHeaders(QSize size)
{
    const quint32 headerSize = BmpHeadersSize;
    const quint32 imageSize = quint32(bmpStride(size.width()) * size.height());
    QByteArray header;
    header.append("BM", 2);
    appendLE32(header, headerSize + imageSize);
    appendLE32(header, 0);
    // Where the pixels begin: straight after the headers, since 24-bit rows need no colour table.
    appendLE32(header, headerSize);
    appendLE32(header, 40); // BITMAPINFOHEADER
    appendLE32(header, quint32(size.width()));
    appendLE32(header, quint32(size.height())); // positive: rows bottom-up
    appendLE16(header, 1);
    appendLE16(header, 24);
    appendLE32(header, 0); // BI_RGB
    appendLE32(header, imageSize);
    appendLE32(header, 3780); // 96 dpi in pixels per metre
    appendLE32(header, 3780);
    appendLE32(header, 0);
    appendLE32(header, 0);
    return header;
}

void TBitmap::writeBmp(const QImage &image, QIODevice &device)
{
    // Checked here as well because toBmpBytes() comes straight to this method.
    checkWritable(image.size());
    const int w = image.width();
    const int h = image.height();
    const qsizetype stride = bmpStride(w);
    device.write(bmpHeaders(image.size()));

    // Rows go out one at a time, bottom first, padding written as zeros. The usual layouts are
    // reordered by hand; others are converted a strip of rows at a time.
    QByteArray row(stride, '\0');
    // One buffer serves all the rows. Each overwrites only the first 3 * w bytes, so the zeros
    // behind them remain as padding.
    auto *out = reinterpret_cast<uchar *>(row.data());
    if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_BGR888
        || image.format() == QImage::Format_RGB32) {
        const QImage::Format format = image.format();
        for (int y = h - 1; y >= 0; --y) {
            const uchar *in = image.constScanLine(y);
            // This layout already has the file's order of blue, green, red; only the padding
            // differs.
            if (format == QImage::Format_BGR888) {
                std::memcpy(out, in, size_t(w) * 3);
            } else if (format == QImage::Format_RGB888) {
                for (int x = 0; x < w; ++x, in += 3) {
                    out[3 * x] = in[2];
                    out[3 * x + 1] = in[1];
                    out[3 * x + 2] = in[0];
                }
            } else {
                // Read as whole QRgb values, so the machine's byte order does not matter.
                const auto *pixels = reinterpret_cast<const QRgb *>(in);
                for (int x = 0; x < w; ++x) {
                    out[3 * x] = uchar(qBlue(pixels[x]));
                    out[3 * x + 1] = uchar(qGreen(pixels[x]));
                    out[3 * x + 2] = uchar(qRed(pixels[x]));
                }
            }
            device.write(row);
        }
        return;
    }
    // With `true` the strips come bottom row first, already in file order, so each is walked from
    // its row 0. Only 3 * w bytes are copied, leaving the strip's own padding behind.
    JpegCodec::forEachStrip(image, QImage::Format_BGR888, true, [&](const QImage &strip) {
        for (int y = 0; y < strip.height(); ++y) {
            std::memcpy(out, strip.constScanLine(y), size_t(w) * 3);
            device.write(row);
        }
    });
}

QByteArray TBitmap::toBmpBytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeBmp(m_image, buffer);
    return buffer.data();
}

// The whole file is built in memory first, so a picture too large for BMP throws before the path
// is touched.
void TBitmap::saveToFile(const QString &path) const
{
    writeFileAtomically(path, toBmpBytes());
}
