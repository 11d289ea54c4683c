/*
 * Recognises an uncompressed 24-bit BMP from its first 54 bytes and reads its rows in bands. Both
 * of() overloads have the header parsed first and attach the file or the bytes only when it is
 * accepted, so a reader handed out has a positive size and stride. readBand() turns picture rows
 * into a file position, reads through readAt() from whichever source is attached, and hides the
 * storage order behind row pointers; toImage() loops over it.
 */
#include "platform/graphics/BitmapRows.h"

#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QtEndian>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int HeadBytes = FileHeaderSize + InfoHeaderSize;

// What a band may take when the caller has no better idea: a few hundred rows of a photo.
constexpr qsizetype ImageBandBytes = 1 << 20;

const QString invalidBitmap = QStringLiteral("Image bitmap incorrecte");

} // namespace

std::optional<BitmapRows> BitmapRows::fromHeader(const QByteArray &head, qint64 available)
{
    if (head.size() < HeadBytes || !head.startsWith("BM"))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    const quint32 offset = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    const quint16 planes = qFromLittleEndian<quint16>(bytes + 26);
    const quint16 bitCount = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    // A negative height means rows stored top-down. INT_MIN is refused because its absolute value,
    // 2147483648, does not fit the int that QSize holds.
    if (infoSize < InfoHeaderSize || planes != 1 || bitCount != 24 || compression != 0 || width <= 0
        || height == 0 || height == INT_MIN)
        return std::nullopt;
    const qint64 rows = qAbs(qint64(height));
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    // The pixels after the headers, every row of them present: a header may claim any size,
    // and nothing is set aside for it before the file is known to hold it.
    if (qint64(offset) < FileHeaderSize + qint64(infoSize) || qint64(offset) > available
        || PictureBudget::byteCount(stride, rows, 1) > available - qint64(offset))
        return std::nullopt;
    BitmapRows bitmap;
    bitmap.m_size = QSize(width, int(rows));
    bitmap.m_stride = qsizetype(stride);
    bitmap.m_pixelOffset = offset;
    bitmap.m_bottomUp = height > 0;
    return bitmap;
}

std::optional<BitmapRows> BitmapRows::of(std::shared_ptr<const PictureFile> file)
{
    std::optional<BitmapRows> bitmap = fromHeader(file->read(0, HeadBytes), file->size());
    if (bitmap)
        bitmap->m_file = std::move(file);
    return bitmap;
}

std::optional<BitmapRows> BitmapRows::of(const QByteArray &bytes)
{
    std::optional<BitmapRows> bitmap = fromHeader(bytes.left(HeadBytes), bytes.size());
    if (bitmap)
        bitmap->m_bytes = bytes;
    return bitmap;
}

qint64 BitmapRows::readAt(qint64 offset, char *into, qint64 max) const
{
    if (m_file)
        return m_file->readAt(offset, into, max);
    // Near the end this returns fewer bytes than asked for, which readBand() treats as a failure.
    const qint64 count = qBound(qint64(0), qint64(m_bytes.size()) - offset, max);
    std::memcpy(into, m_bytes.constData() + offset, size_t(count));
    return count;
}

int BitmapRows::rowsPerBand(qsizetype bytes) const
{
    // A row longer than `bytes` divides to 0 and is raised to 1; the cap at the height keeps a
    // small picture's buffer small.
    return int(qBound(qint64(1), qint64(bytes / m_stride), qint64(m_size.height())));
}

void BitmapRows::readBand(int top, int count, uchar *buffer, const uchar **rows) const
{
    // Stored bottom-up, the band's rows lie in the file from its lowest row on, upwards.
    const qint64 firstStored = m_bottomUp ? qint64(m_size.height()) - top - count : top;
    const qint64 bytes = qint64(count) * m_stride;
    if (readAt(m_pixelOffset + firstStored * m_stride, reinterpret_cast<char *>(buffer), bytes) != bytes)
        throw EInvalidGraphic(invalidBitmap);
    // With 10 rows stored bottom-up, top 2 and count 3 start at stored row 5; the buffer then
    // holds picture rows 4, 3, 2, so rows[0] points at its third row.
    for (int i = 0; i < count; ++i)
        rows[i] = buffer + qsizetype(m_bottomUp ? count - 1 - i : i) * m_stride;
}

QImage BitmapRows::toImage() const
{
    // Counted at 4 bytes a pixel, as the image holds them, not the file's 3, and before the
    // allocation.
    if (!PictureBudget::fits(m_size, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(m_size));
    QImage image(m_size, QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(m_size));
    const int band = rowsPerBand(ImageBandBytes);
    std::vector<uchar> buffer(size_t(band) * size_t(m_stride));
    std::vector<const uchar *> rows(static_cast<size_t>(band));
    const int width = m_size.width();
    for (int top = 0; top < m_size.height(); top += band) {
        const int count = qMin(band, m_size.height() - top);
        readBand(top, count, buffer.data(), rows.data());
        for (int i = 0; i < count; ++i) {
            const uchar *in = rows[size_t(i)];
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(top + i));
            // Each row starts from its own pointer, so the padding is never read as pixels.
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = 0xff000000u | (uint(in[2]) << 16) | (uint(in[1]) << 8) | in[0];
        }
    }
    return image;
}
