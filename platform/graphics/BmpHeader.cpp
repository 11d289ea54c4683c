#include "platform/graphics/BmpHeader.h"

#include "platform/graphics/PictureBudget.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace BmpHeader {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12; // OS/2 1.x
constexpr int InfoHeaderSize = 40; // Windows 3
constexpr int V4HeaderSize = 108;

constexpr quint32 BiRgb = 0;
constexpr quint32 BiBitfields = 3;
constexpr quint32 BiAlphaBitfields = 6;
constexpr quint32 LcsSrgb = 0x73524742; // 'sRGB'

quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void putLe32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The masks a header without any gives its pixels (5-5-5 and 8-8-8).
void defaultMasks(int bitCount, quint32 masks[4])
{
    masks[3] = 0;
    if (bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
}

// A new file: the file header, `header` in place of the old one, then the rest as it was;
// the pixel offset moves by the difference.
QByteArray withHeader(const QByteArray &bytes, int oldSize, const QByteArray &header)
{
    QByteArray out = bytes.left(FileHeaderSize);
    out.append(header);
    out.append(bytes.constData() + FileHeaderSize + oldSize, bytes.size() - FileHeaderSize - oldSize);
    const quint32 offset = le32(bytes, 10);
    if (offset >= quint32(FileHeaderSize + oldSize))
        putLe32(out, 10, offset + quint32(header.size()) - quint32(oldSize));
    putLe32(out, 2, quint32(out.size()));
    return out;
}

// 52 and 56 bytes: the 40-byte header followed by the red, green, blue (and alpha) masks.
// Qt takes masks inside a header from its 108-byte form.
QByteArray fromMaskHeader(const QByteArray &bytes, int size)
{
    QByteArray header(V4HeaderSize, '\0');
    std::memcpy(header.data(), bytes.constData() + FileHeaderSize, InfoHeaderSize);
    putLe32(header, 0, V4HeaderSize);
    const quint32 compression = le32(header, 16);
    const int bitCount = qFromLittleEndian<quint16>(header.constData() + 14);
    quint32 masks[4];
    if (compression == BiBitfields || compression == BiAlphaBitfields) {
        for (int i = 0; i < 3; ++i)
            masks[i] = le32(bytes, FileHeaderSize + InfoHeaderSize + 4 * i);
        masks[3] = size >= 56 ? le32(bytes, FileHeaderSize + InfoHeaderSize + 12) : 0;
        putLe32(header, 16, BiBitfields);
    } else {
        defaultMasks(bitCount, masks);
        if (compression != BiRgb)
            masks[0] = masks[1] = masks[2] = 0;
    }
    for (int i = 0; i < 4; ++i)
        putLe32(header, InfoHeaderSize + 4 * i, masks[i]);
    putLe32(header, InfoHeaderSize + 16, LcsSrgb);
    return withHeader(bytes, size, header);
}

// OS/2 2.x may stop its header after any field; what it leaves out is zero, and its first
// 40 bytes read as the Windows header.
QByteArray fromShortOs2Header(const QByteArray &bytes, int size)
{
    QByteArray header(InfoHeaderSize, '\0');
    std::memcpy(header.data(), bytes.constData() + FileHeaderSize, size_t(size));
    putLe32(header, 0, InfoHeaderSize);
    return withHeader(bytes, size, header);
}

int headerSize(const QByteArray &bytes)
{
    if (bytes.size() < FileHeaderSize + 4 || !bytes.startsWith("BM"))
        return 0;
    const quint32 size = le32(bytes, FileHeaderSize);
    if (size > quint32(bytes.size() - FileHeaderSize))
        return 0;
    return int(size);
}

} // namespace

QByteArray forReader(const QByteArray &bytes)
{
    const int size = headerSize(bytes);
    if (size == 52 || size == 56)
        return fromMaskHeader(bytes, size);
    if (size >= 16 && size < InfoHeaderSize)
        return fromShortOs2Header(bytes, size);
    return bytes;
}

Facts read(const QByteArray &bytes)
{
    Facts facts;
    const int size = headerSize(bytes);
    const char *header = bytes.constData() + FileHeaderSize;
    if (size == CoreHeaderSize) {
        facts.size = QSize(qFromLittleEndian<quint16>(header + 4), qFromLittleEndian<quint16>(header + 6));
        facts.bitCount = qFromLittleEndian<quint16>(header + 10);
        facts.uncompressed = true;
    } else if (size >= 16) {
        const qint32 width = qFromLittleEndian<qint32>(header + 4);
        const qint32 height = qFromLittleEndian<qint32>(header + 8);
        // INT_MIN rows have no positive count; such a header is refused by the reader anyway.
        facts.size = QSize(width, height == std::numeric_limits<qint32>::min() ? 0 : std::abs(height));
        facts.bitCount = qFromLittleEndian<quint16>(header + 14);
        const quint32 compression = le32(bytes, FileHeaderSize + 16);
        facts.uncompressed
            = compression == BiRgb || compression == BiBitfields || compression == BiAlphaBitfields;
    }
    if (size > 0)
        facts.pixelOffset = le32(bytes, 10);
    return facts;
}

bool rowsFit(const Facts &facts, qint64 fileSize)
{
    if (!facts.uncompressed || facts.size.isEmpty() || facts.bitCount <= 0 || facts.bitCount > 32)
        return true;
    const qint64 stride = (qint64(facts.size.width()) * facts.bitCount + 31) / 32 * 4;
    // A claimed size's rows may pass 64 bits: byteCount saturates, and the offset is never added.
    return facts.pixelOffset <= fileSize
        && PictureBudget::byteCount(stride, facts.size.height(), 1) <= fileSize - facts.pixelOffset;
}

} // namespace BmpHeader
