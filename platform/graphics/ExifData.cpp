#include "platform/graphics/ExifData.h"

#include <cstring>
#include <optional>

namespace ExifData {

namespace {

constexpr char Signature[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr size_t SignatureSize = sizeof(Signature);
constexpr size_t EntrySize = 12;

constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ExifIfdTag = 0x8769;
constexpr quint16 PixelWidthTag = 0xA002;
constexpr quint16 PixelHeightTag = 0xA003;
constexpr quint16 ThumbnailOffsetTag = 0x0201;
constexpr quint16 ThumbnailLengthTag = 0x0202;

constexpr quint16 ShortType = 3;
constexpr quint16 LongType = 4;

// The TIFF structure after the signature, with every read and write bounds-checked. Offsets
// count from the TIFF header, as the format's own offsets do.
class Tiff {
public:
    Tiff(uchar *bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
    { }

    // Reads the byte order and the offset of IFD0; false when the header is not TIFF.
    bool readHeader()
    {
        if (m_size < 8)
            return false;
        if (m_bytes[0] == 'I' && m_bytes[1] == 'I')
            m_bigEndian = false;
        else if (m_bytes[0] == 'M' && m_bytes[1] == 'M')
            m_bigEndian = true;
        else
            return false;
        return read16(2) == 42;
    }

    std::optional<quint32> firstIfd() const { return read32(4); }

    // The offset of the IFD after the one at `ifd`; none past the last.
    std::optional<quint32> nextIfd(quint32 ifd) const
    {
        const std::optional<quint16> count = read16(ifd);
        const std::optional<quint32> next
            = count ? read32(size_t(ifd) + 2 + size_t(*count) * EntrySize) : std::nullopt;
        return next && *next != 0 && *next != ifd ? next : std::nullopt;
    }

    // `length` bytes at `offset`; empty when they do not all lie in the structure.
    QByteArray bytesAt(size_t offset, size_t length) const
    {
        return fits(offset, length)
            ? QByteArray(reinterpret_cast<const char *>(m_bytes) + offset, qsizetype(length))
            : QByteArray();
    }

    // Where the entry of `tag` lies in the IFD at `ifd`.
    std::optional<size_t> findEntry(quint32 ifd, quint16 tag) const
    {
        const std::optional<quint16> count = read16(ifd);
        if (!count || !fits(size_t(ifd) + 2, size_t(*count) * EntrySize))
            return std::nullopt;
        for (size_t i = 0; i < *count; ++i) {
            const size_t entry = size_t(ifd) + 2 + i * EntrySize;
            if (read16(entry) == tag)
                return entry;
        }
        return std::nullopt;
    }

    // The value of a one-item SHORT or LONG entry, held in the entry itself.
    std::optional<quint32> numberAt(size_t entry) const
    {
        const std::optional<quint16> type = read16(entry + 2);
        if (read32(entry + 4) != 1u || !type)
            return std::nullopt;
        if (*type == ShortType)
            return read16(entry + 8);
        if (*type == LongType)
            return read32(entry + 8);
        return std::nullopt;
    }

    void setNumberAt(size_t entry, quint32 value)
    {
        const std::optional<quint16> type = read16(entry + 2);
        if (read32(entry + 4) != 1u || !type)
            return;
        if (*type == ShortType && value <= 0xFFFF)
            write(entry + 8, value, 2);
        else if (*type == LongType)
            write(entry + 8, value, 4);
    }

private:
    bool fits(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }

    std::optional<quint32> read(size_t offset, size_t length) const
    {
        if (!fits(offset, length))
            return std::nullopt;
        quint32 value = 0;
        for (size_t i = 0; i < length; ++i) {
            const size_t index = m_bigEndian ? i : length - 1 - i;
            value = (value << 8) | m_bytes[offset + index];
        }
        return value;
    }
    std::optional<quint16> read16(size_t offset) const
    {
        const std::optional<quint32> value = read(offset, 2);
        return value ? std::optional<quint16>(quint16(*value)) : std::nullopt;
    }
    std::optional<quint32> read32(size_t offset) const { return read(offset, 4); }

    void write(size_t offset, quint32 value, size_t length)
    {
        if (!fits(offset, length))
            return;
        for (size_t i = 0; i < length; ++i) {
            const size_t index = m_bigEndian ? length - 1 - i : i;
            m_bytes[offset + index] = uchar(value >> (8 * i));
        }
    }

    uchar *m_bytes;
    size_t m_size;
    bool m_bigEndian = false;
};

// The TIFF part of a block that is only read: its bytes are never written through this view.
Tiff tiffOf(const QByteArray &segment)
{
    auto *bytes = reinterpret_cast<uchar *>(const_cast<char *>(segment.constData()));
    return {bytes + SignatureSize, size_t(segment.size()) - SignatureSize};
}

} // namespace

bool isExif(const QByteArray &segment)
{
    return size_t(segment.size()) >= SignatureSize
        && std::memcmp(segment.constData(), Signature, SignatureSize) == 0;
}

int orientation(const QByteArray &segment)
{
    if (!isExif(segment))
        return Upright;
    Tiff tiff = tiffOf(segment);
    if (!tiff.readHeader())
        return Upright;
    const std::optional<quint32> ifd0 = tiff.firstIfd();
    const std::optional<size_t> entry = ifd0 ? tiff.findEntry(*ifd0, OrientationTag) : std::nullopt;
    const std::optional<quint32> value = entry ? tiff.numberAt(*entry) : std::nullopt;
    return value && *value >= 1 && *value <= 8 ? int(*value) : Upright;
}

QByteArray thumbnail(const QByteArray &segment)
{
    if (!isExif(segment))
        return {};
    Tiff tiff = tiffOf(segment);
    const std::optional<quint32> ifd0 = tiff.readHeader() ? tiff.firstIfd() : std::nullopt;
    const std::optional<quint32> ifd1 = ifd0 ? tiff.nextIfd(*ifd0) : std::nullopt;
    if (!ifd1)
        return {};
    const std::optional<size_t> offsetEntry = tiff.findEntry(*ifd1, ThumbnailOffsetTag);
    const std::optional<size_t> lengthEntry = tiff.findEntry(*ifd1, ThumbnailLengthTag);
    const std::optional<quint32> offset = offsetEntry ? tiff.numberAt(*offsetEntry) : std::nullopt;
    const std::optional<quint32> length = lengthEntry ? tiff.numberAt(*lengthEntry) : std::nullopt;
    return offset && length ? tiff.bytesAt(*offset, *length) : QByteArray();
}

QByteArray forUprightPicture(QByteArray segment, QSize size)
{
    if (!isExif(segment))
        return segment;
    segment.detach();
    Tiff tiff(
        reinterpret_cast<uchar *>(segment.data()) + SignatureSize, size_t(segment.size()) - SignatureSize);
    const std::optional<quint32> ifd0 = tiff.readHeader() ? tiff.firstIfd() : std::nullopt;
    if (!ifd0)
        return segment;
    if (const std::optional<size_t> entry = tiff.findEntry(*ifd0, OrientationTag))
        tiff.setNumberAt(*entry, Upright);
    const std::optional<size_t> exifEntry = tiff.findEntry(*ifd0, ExifIfdTag);
    const std::optional<quint32> exifIfd = exifEntry ? tiff.numberAt(*exifEntry) : std::nullopt;
    if (!exifIfd)
        return segment;
    if (const std::optional<size_t> entry = tiff.findEntry(*exifIfd, PixelWidthTag))
        tiff.setNumberAt(*entry, quint32(size.width()));
    if (const std::optional<size_t> entry = tiff.findEntry(*exifIfd, PixelHeightTag))
        tiff.setNumberAt(*entry, quint32(size.height()));
    return segment;
}

} // namespace ExifData
