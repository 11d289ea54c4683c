/*
 * Reads and edits EXIF blocks in two ways. For a block taken from a JPEG, a bounds-checked view
 * finds entries by tag and changes numbers in place, so no byte moves and the offsets stored in
 * the block stay valid. For a TIFF file, directories are read through a callback into entries that
 * own their values, filtered, and laid out again as a new block with fresh offsets. Damaged input
 * raises no error of its own: a lookup that fails ends in the upright orientation, an empty result
 * or an unchanged block.
 */
#include "platform/graphics/ExifData.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace ExifData {

namespace {

// Spelled as single characters so that sizeof gives 6, without the closing zero that a string
// literal would add.
constexpr char Signature[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr size_t SignatureSize = sizeof(Signature);
// Tag (2 bytes), type (2), count (4), then the value or its offset (4).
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
    // Keeps the pointer without owning the bytes: they must outlive the view and must not be
    // reallocated while it is in use.
    Tiff(uchar *bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
    { }

    // Reads the byte order and the offset of IFD0; false when the header is not TIFF.
    bool readHeader()
    {
        // The header takes 8 bytes: byte order, the number 42 and the offset of the first
        // directory. Later reads depend on the byte order set here, so this comes before any other
        // call.
        if (m_size < 8)
            return false;
        if (m_bytes[0] == 'I' && m_bytes[1] == 'I')
            m_bigEndian = false;
        else if (m_bytes[0] == 'M' && m_bytes[1] == 'M')
            m_bigEndian = true;
        else
            return false;
        // Read in the order just found: the same two bytes taken the wrong way round would give
        // 10752.
        return read16(2) == 42;
    }

    std::optional<quint32> firstIfd() const { return read32(4); }

    // The offset of the IFD after the one at `ifd`; none past the last.
    std::optional<quint32> nextIfd(quint32 ifd) const
    {
        // The link follows the table: a directory at 8 with 10 entries has it at 8 + 2 + 120 =
        // 130.
        const std::optional<quint16> count = read16(ifd);
        const std::optional<quint32> next
            = count ? read32(size_t(ifd) + 2 + size_t(*count) * EntrySize) : std::nullopt;
        // Zero ends the chain, and a directory that names itself as the next one is treated as the
        // last.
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
        // The whole table must lie inside the block, so every entry offset returned has its 12
        // bytes present.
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
        // Within an entry the type is at 2, the count at 4 and the value at 8.
        const std::optional<quint16> type = read16(entry + 2);
        if (read32(entry + 4) != 1u || !type)
            return std::nullopt;
        // A SHORT fills the first two bytes of the four-byte field in either byte order. Read as
        // four bytes, a big-endian 6 would come out as 393216.
        if (*type == ShortType)
            return read16(entry + 8);
        if (*type == LongType)
            return read32(entry + 8);
        return std::nullopt;
    }

    // Keeps the entry's type and length. The entry stays as it was when its count is not one, its
    // type is neither SHORT nor LONG, or the value does not fit a SHORT.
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
    // Compares by subtraction after checking the offset, because offset + length could wrap round
    // for damaged values.
    bool fits(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }

    std::optional<quint32> read(size_t offset, size_t length) const
    {
        if (!fits(offset, length))
            return std::nullopt;
        quint32 value = 0;
        for (size_t i = 0; i < length; ++i) {
            // Takes the most significant byte first: the little-endian bytes 06 00 are visited as
            // 00, then 06, and give 6.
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
            // Here i counts from the least significant byte, the reverse of read(), so the index
            // choice is mirrored.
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
    // The segment must have passed isExif(): with fewer than 6 bytes the unsigned subtraction
    // would wrap to a huge size.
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
    // EXIF defines the orientations 1 to 8; any other number, like a missing entry, counts as
    // upright.
    return value && *value >= 1 && *value <= 8 ? int(*value) : Upright;
}

QByteArray thumbnail(const QByteArray &segment)
{
    if (!isExif(segment))
        return {};
    Tiff tiff = tiffOf(segment);
    // The thumbnail is described by the second directory, reached through the link at the end of
    // the first.
    const std::optional<quint32> ifd0 = tiff.readHeader() ? tiff.firstIfd() : std::nullopt;
    const std::optional<quint32> ifd1 = ifd0 ? tiff.nextIfd(*ifd0) : std::nullopt;
    if (!ifd1)
        return {};
    const std::optional<size_t> offsetEntry = tiff.findEntry(*ifd1, ThumbnailOffsetTag);
    const std::optional<size_t> lengthEntry = tiff.findEntry(*ifd1, ThumbnailLengthTag);
    const std::optional<quint32> offset = offsetEntry ? tiff.numberAt(*offsetEntry) : std::nullopt;
    const std::optional<quint32> length = lengthEntry ? tiff.numberAt(*lengthEntry) : std::nullopt;
    // A copy of the bytes as they stand: whether they are a JPEG that decodes is left to the
    // caller.
    return offset && length ? tiff.bytesAt(*offset, *length) : QByteArray();
}

QByteArray forUprightPicture(QByteArray segment, QSize size)
{
    if (!isExif(segment))
        return segment;
    // The parameter may share its bytes with the caller's array; the writes below go through a raw
    // pointer and must reach this copy alone.
    segment.detach();
    Tiff tiff(
        reinterpret_cast<uchar *>(segment.data()) + SignatureSize, size_t(segment.size()) - SignatureSize);
    const std::optional<quint32> ifd0 = tiff.readHeader() ? tiff.firstIfd() : std::nullopt;
    if (!ifd0)
        return segment;
    // The pixels are already turned, so the old orientation would make a viewer turn them again.
    // Entries are only changed where they exist, never added, which keeps the block's length.
    if (const std::optional<size_t> entry = tiff.findEntry(*ifd0, OrientationTag))
        tiff.setNumberAt(*entry, Upright);
    const std::optional<size_t> exifEntry = tiff.findEntry(*ifd0, ExifIfdTag);
    const std::optional<quint32> exifIfd = exifEntry ? tiff.numberAt(*exifEntry) : std::nullopt;
    // Without an Exif directory there are no dimensions to update, but the orientation set above
    // is still returned.
    if (!exifIfd)
        return segment;
    if (const std::optional<size_t> entry = tiff.findEntry(*exifIfd, PixelWidthTag))
        tiff.setNumberAt(*entry, quint32(size.width()));
    if (const std::optional<size_t> entry = tiff.findEntry(*exifIfd, PixelHeightTag))
        tiff.setNumberAt(*entry, quint32(size.height()));
    return segment;
}

namespace {

constexpr quint16 GpsIfdTag = 0x8825;
constexpr quint16 InteroperabilityIfdTag = 0xA005;
constexpr quint16 MakerNoteTag = 0x927C;
// The most an APP1 marker holds after its signature.
constexpr qsizetype MaxBlockBytes = 65533 - qsizetype(SignatureSize);
// More entries than any writer puts in a directory: a damaged count is not followed.
constexpr int MaxEntries = 512;

// One entry of a directory with its value's bytes, as the file stores them.
struct Entry {
    // The value is kept in the source's byte order and written back untouched, so the new block
    // must use that same order.
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value;
};

// The size of one item of a type; 0 for an unknown type, which makes readDirectory() drop the
// entry.
qint64 typeBytes(quint16 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8: return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12: return 8; // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// Converts numbers to and from the file's byte order without checking bounds: callers make sure
// that the bytes are there.
class Order {
public:
    explicit Order(bool bigEndian)
        : m_bigEndian(bigEndian)
    { }

    quint32 get(const QByteArray &bytes, qsizetype at, int length) const
    {
        quint32 value = 0;
        for (int i = 0; i < length; ++i)
            value = (value << 8) | quint8(bytes[at + (m_bigEndian ? i : length - 1 - i)]);
        return value;
    }

    void put(QByteArray &bytes, quint32 value, int length) const
    {
        // In two bytes, 0x0112 becomes 01 12 in big-endian order and 12 01 in little-endian order.
        for (int i = 0; i < length; ++i)
            bytes.append(char(value >> (8 * (m_bigEndian ? length - 1 - i : i))));
    }

    QByteArray number(quint32 value, int length) const
    {
        QByteArray bytes;
        put(bytes, value, length);
        return bytes;
    }

private:
    bool m_bigEndian;
};

// Gives an empty list when the count or the table cannot be read in full, or the count is zero or
// above the limit. An entry whose own value is unusable is dropped alone, and the rest are kept.
std::vector<Entry> readDirectory(const ReadAt &readAt, const Order &order, quint32 offset)
{
    const QByteArray countBytes = readAt(offset, 2);
    if (countBytes.size() != 2)
        return {};
    const int count = int(order.get(countBytes, 0, 2));
    if (count == 0 || count > MaxEntries)
        return {};
    const QByteArray table = readAt(qint64(offset) + 2, qint64(count) * qint64(EntrySize));
    if (table.size() != count * qsizetype(EntrySize))
        return {};
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = i * qsizetype(EntrySize);
        Entry entry;
        entry.tag = quint16(order.get(table, at, 2));
        entry.type = quint16(order.get(table, at + 2, 2));
        entry.count = order.get(table, at + 4, 4);
        // Worked out in 64 bits: a count near 4 billion times 8 bytes would overflow 32 bits and
        // could slip under the limit.
        const qint64 bytes = typeBytes(entry.type) * qint64(entry.count);
        if (bytes == 0 || bytes > MaxBlockBytes)
            continue;
        // Up to four bytes sit in the entry itself; a longer value is replaced there by its
        // offset. One SHORT (2 bytes) is taken from the table, one RATIONAL (8 bytes) is read
        // elsewhere in the file.
        entry.value = bytes <= 4 ? table.mid(at + 8, bytes) : readAt(order.get(table, at + 8, 4), bytes);
        if (entry.value.size() == bytes)
            entries.push_back(std::move(entry));
    }
    return entries;
}

// The pointer leads into the vector and holds only until that vector changes.
const Entry *find(const std::vector<Entry> &entries, quint16 tag)
{
    const auto it
        = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.tag == tag; });
    return it == entries.end() ? nullptr : &*it;
}

qsizetype directoryBytes(const std::vector<Entry> &entries)
{
    // Must match what appendDirectory() writes, since the offsets of the directories that follow
    // are computed from it. Two entries, one with a 7-byte value, take 2 + 24 + 4 + 8 = 38 bytes.
    qsizetype bytes = 2 + qsizetype(entries.size() * EntrySize) + 4;
    for (const Entry &entry : entries) {
        if (entry.value.size() > 4)
            bytes += entry.value.size() + (entry.value.size() & 1);
    }
    return bytes;
}

// The directory at `at` (where `out` ends), its entries in the order of their tags, each longer
// value after the table.
void appendDirectory(QByteArray &out, std::vector<Entry> entries, const Order &order)
{
    // TIFF asks for ascending tags. The list is this function's own copy, so the caller's
    // positions stay as they were.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
    const qsizetype at = out.size();
    // The output starts at the TIFF header, so its length is also the offset to store. Longer
    // values begin after the count, the table and the four-byte link.
    qsizetype valueAt = at + 2 + qsizetype(entries.size() * EntrySize) + 4;
    QByteArray values;
    order.put(out, quint32(entries.size()), 2);
    for (const Entry &entry : entries) {
        order.put(out, entry.tag, 2);
        order.put(out, entry.type, 2);
        order.put(out, entry.count, 4);
        if (entry.value.size() <= 4) {
            // A short value stays at the start of its field, with zeros after it.
            out.append(entry.value.leftJustified(4, '\0'));
            continue;
        }
        order.put(out, quint32(valueAt + values.size()), 4);
        // An odd length gets one zero byte, so that the next value starts on an even offset.
        values.append(entry.value);
        if (entry.value.size() & 1)
            values.append('\0');
    }
    // A zero link: the block has no further directory, hence no thumbnail.
    order.put(out, 0, 4);
    out.append(values);
}

} // namespace

// Builds the block from its TIFF header on, without the signature, in the form that
// DecodedPicture::markersOf() takes. Empty when the file is no TIFF with this header, has nothing
// worth carrying, or the block stays too large.
QByteArray ofTiffFile(const ReadAt &readAt, QSize size)
{
    const QByteArray header = readAt(0, 8);
    if (header.size() != 8 || !(header.startsWith("II") || header.startsWith("MM")))
        return {};
    const Order order(header.startsWith("MM"));
    if (order.get(header, 2, 2) != 42)
        return {};
    const std::vector<Entry> first = readDirectory(readAt, order, order.get(header, 4, 4));
    const auto pointed = [&](quint16 tag) {
        const Entry *entry = find(first, tag);
        // Only a single LONG or IFD value is followed as an offset; both take four bytes, as the
        // read below expects.
        const bool isOffset = entry && entry->count == 1 && (entry->type == 4 || entry->type == 13);
        return isOffset ? readDirectory(readAt, order, order.get(entry->value, 0, 4)) : std::vector<Entry>();
    };
    std::vector<Entry> exif = pointed(ExifIfdTag);
    std::vector<Entry> gps = pointed(GpsIfdTag);
    // The page's own structure (strips, samples) describes the TIFF's pixels, not the JPEG's.
    static const quint16 described[] = {0x010E, 0x010F, 0x0110, 0x0131, 0x0132, 0x013B, 0x8298};
    std::vector<Entry> ifd0;
    for (const quint16 tag : described) {
        if (const Entry *entry = find(first, tag))
            ifd0.push_back(*entry);
    }
    // Tested before the orientation and dimensions are added, as these alone would make every
    // block look worth writing.
    if (ifd0.empty() && exif.empty() && gps.empty())
        return {};
    ifd0.push_back({OrientationTag, ShortType, 1, order.number(Upright, 2)});
    // An entry of type 13 holds an offset into the source file, which would point at unrelated
    // bytes in the new block. The interoperability directory is dropped by its tag below because
    // its pointer may also be a plain LONG.
    std::erase_if(gps, [](const Entry &entry) { return entry.type == 13; });
    std::erase_if(exif, [](const Entry &entry) {
        return entry.tag == InteroperabilityIfdTag || entry.tag == PixelWidthTag
            || entry.tag == PixelHeightTag || entry.type == 13;
    });
    exif.push_back({PixelWidthTag, LongType, 1, order.number(quint32(size.width()), 4)});
    exif.push_back({PixelHeightTag, LongType, 1, order.number(quint32(size.height()), 4)});

    // Captures by reference, so a second call sees the Exif entries as they are after the maker's
    // note has been removed.
    const auto assemble = [&] {
        std::vector<Entry> top = ifd0;
        // The pointers' entries take room in the first directory: counted before they are placed.
        top.push_back({ExifIfdTag, LongType, 1, order.number(0, 4)});
        if (!gps.empty())
            top.push_back({GpsIfdTag, LongType, 1, order.number(0, 4)});
        // Eight bytes of header come first. With the orientation and the Exif pointer alone, the
        // first directory takes 2 + 24 + 4 = 30 bytes, so the Exif directory starts at 38.
        const qsizetype exifOffset = 8 + directoryBytes(top);
        const qsizetype gpsOffset = exifOffset + directoryBytes(exif);
        // The pointers directly follow the copied entries, the Exif one first. Filling them in
        // keeps their four bytes, so the sizes counted above still hold.
        top[ifd0.size()].value = order.number(quint32(exifOffset), 4);
        if (!gps.empty())
            top[ifd0.size() + 1].value = order.number(quint32(gpsOffset), 4);
        // The source's byte order and the 42 are kept, as the copied values are in that order; the
        // first directory then follows at 8.
        QByteArray out = header.left(4);
        order.put(out, 8, 4);
        // The same sequence as in the offsets above: first directory, Exif, GPS.
        appendDirectory(out, top, order);
        appendDirectory(out, exif, order);
        if (!gps.empty())
            appendDirectory(out, gps, order);
        return out;
    };
    QByteArray block = assemble();
    if (block.size() > MaxBlockBytes) {
        // A maker's note is what makes a block this large; the rest is worth more than it.
        std::erase_if(exif, [](const Entry &entry) { return entry.tag == MakerNoteTag; });
        block = assemble();
    }
    // A block that is still too large is given up whole, since a cut one would hold offsets past
    // its end.
    return block.size() <= MaxBlockBytes ? block : QByteArray();
}

} // namespace ExifData
