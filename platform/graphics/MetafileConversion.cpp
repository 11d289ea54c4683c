/*
 * Turns WMF and EMF bytes into SVG text with a natural size in pixels at 96 per inch. Both
 * converters work in the same order: check the header fields that the library will rely on, settle
 * the size, let libwmf or libemf2svg write the SVG, then copy its buffer into the result and free
 * it. A failure at these steps ends in the same EInvalidGraphic, so callers get no partial result.
 */
#include "platform/graphics/MetafileConversion.h"

#include "platform/sysutils/Exceptions.h"

#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace MetafileConversion {

namespace {

const QString invalidMetafile = QStringLiteral("Métafichier incorrect");

constexpr double ScreenDpi = 96.0;
constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
constexpr quint32 EmfSignature = 0x464D4520u; // " EMF"
// Sizes beyond this are damaged headers, not pictures.
constexpr int MaxSide = 1 << 15;

quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

qint16 le16s(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint16>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

// Rounds to the nearest pixel and takes sides from 1 to 32768: a width of 0.4 rounds to 0 and is
// refused.
QSize checkedSize(double width, double height)
{
    const int w = int(std::lround(width));
    const int h = int(std::lround(height));
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide)
        throw EInvalidGraphic(invalidMetafile);
    return {w, h};
}

// The placeable header's frame, in its own units per inch.
QSize placeableSize(const QByteArray &bytes)
{
    if (bytes.size() < 22)
        throw EInvalidGraphic(invalidMetafile);
    const int left = le16s(bytes, 6), top = le16s(bytes, 8), right = le16s(bytes, 10),
              bottom = le16s(bytes, 12);
    const int unitsPerInch
        = qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + 14);
    if (unitsPerInch == 0)
        throw EInvalidGraphic(invalidMetafile);
    // The absolute difference accepts a frame whose edges are swapped. With 1440 units per inch,
    // edges at 0 and 2880 give 2880 * 96 / 1440 = 192 pixels.
    return checkedSize(
        std::abs(right - left) * ScreenDpi / unitsPerInch, std::abs(bottom - top) * ScreenDpi / unitsPerInch);
}

// The placeable header's frame in the points (1/72 inch) in which libwmf plays.
wmfD_Rect placeableFrameInPoints(const QByteArray &bytes)
{
    // Divides without testing for zero: fromWmf() calls placeableSize() first, which has refused a
    // zero here. With 1440 units per inch, 2880 units become 144 points.
    const double unitsPerInch
        = qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + 14);
    const double toPoints = 72.0 / unitsPerInch;
    wmfD_Rect frame {};
    frame.TL.x = float(le16s(bytes, 6) * toPoints);
    frame.TL.y = float(le16s(bytes, 8) * toPoints);
    frame.BR.x = float(le16s(bytes, 10) * toPoints);
    frame.BR.y = float(le16s(bytes, 12) * toPoints);
    return frame;
}

// libemf2svg trusts the header's description and reads past the record when it points
// elsewhere: records must lie inside the file, and a description inside its header, or
// the description is dropped.
QByteArray checkedEmfRecords(const QByteArray &bytes)
{
    // A copy, so that clearing the description below leaves the caller's bytes as they were.
    QByteArray checked = bytes;
    // The reads up to byte 68 rely on isEnhancedMetafile() having required at least 88 bytes.
    const quint32 headerSize = le32(bytes, 4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > quint32(bytes.size()))
        throw EInvalidGraphic(invalidMetafile);
    const quint64 descriptionChars = le32(bytes, 60);
    const quint64 descriptionOffset = le32(bytes, 64);
    // Characters take two bytes each. The sum is done in 64 bits, where a count of 0x80000000
    // doubles to 4 GiB and is found too large; in 32 bits it would wrap to 0 and could pass.
    if (descriptionChars == 0 || descriptionOffset < 88
        || descriptionOffset + 2 * descriptionChars > headerSize) {
        qToLittleEndian(quint32(0), checked.data() + 60);
        qToLittleEndian(quint32(0), checked.data() + 64);
    }
    // Each record gives its own length at byte 4. The minimum of 8 guarantees that the walk
    // advances, and the file must contain an end record: running out of bytes before it is an
    // error.
    for (quint64 at = 0; at < quint64(bytes.size());) {
        if (at + 8 > quint64(bytes.size()))
            throw EInvalidGraphic(invalidMetafile);
        const quint32 size = le32(bytes, int(at + 4));
        if (size < 8 || size % 4 != 0 || at + size > quint64(bytes.size()))
            throw EInvalidGraphic(invalidMetafile);
        if (le32(bytes, int(at)) == 14) // EMR_EOF
            return checked;
        at += size;
    }
    throw EInvalidGraphic(invalidMetafile);
}

// libwmf's handle, destroyed on every way out.
class WmfApi {
public:
    WmfApi()
    {
        wmfAPI_Options options {};
        options.function = wmf_svg_function;
        const unsigned long flags
            = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        // A failed create can still leave a handle. The destructor does not run for a constructor
        // that throws, so the handle is released here.
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            if (m_api)
                wmf_api_destroy(m_api);
            m_api = nullptr;
            throw EInvalidGraphic(invalidMetafile);
        }
    }
    ~WmfApi()
    {
        if (m_api)
            wmf_api_destroy(m_api);
    }
    WmfApi(const WmfApi &) = delete;
    WmfApi &operator=(const WmfApi &) = delete;
    wmfAPI *get() const { return m_api; }

private:
    wmfAPI *m_api = nullptr;
};

} // namespace

bool isEnhancedMetafile(const QByteArray &bytes)
{
    return bytes.size() >= 88 && le32(bytes, 0) == 1 && le32(bytes, 40) == EmfSignature;
}

Result fromWmf(const QByteArray &bytes)
{
    const bool placeable = bytes.size() >= 4 && le32(bytes, 0) == PlaceableKey;
    if (bytes.size() < (placeable ? 22 : 0) + 18)
        throw EInvalidGraphic(invalidMetafile);

    // libwmf allocates the largest record that the header announces before reading any.
    const int header = placeable ? 22 : 0;
    // The largest record is counted in 16-bit words, hence the doubling: in a file of 1000 bytes,
    // 501 announced words mean 1002 bytes and are refused.
    if (qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + header + 2) != 9
        || quint64(le32(bytes, header + 12)) * 2 > quint64(bytes.size()))
        throw EInvalidGraphic(invalidMetafile);

    WmfApi api;
    // libwmf reads from this buffer without writing to it.
    QByteArray input = bytes;
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char *>(input.data()), long(input.size()))
        != wmf_E_None)
        throw EInvalidGraphic(invalidMetafile);
    wmfD_Rect bbox {};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None)
        throw EInvalidGraphic(invalidMetafile);

    Result result;
    unsigned int displayWidth = 0, displayHeight = 0;
    if (wmf_display_size(api.get(), &displayWidth, &displayHeight, ScreenDpi, ScreenDpi) != wmf_E_None)
        throw EInvalidGraphic(invalidMetafile);
    result.naturalSize = placeable ? placeableSize(bytes) : checkedSize(displayWidth, displayHeight);

    wmf_svg_t *svg = WMF_SVG_GetData(api.get());
    // With no file given, libwmf gathers the output in memory, and wmf_stream_destroy() hands that
    // buffer over.
    svg->out = wmf_stream_create(api.get(), nullptr);
    svg->Description = const_cast<char *>("brindlewick");
    // The picture is the placeable header's frame, not just the part that is painted.
    svg->bbox = placeable ? placeableFrameInPoints(bytes) : bbox;
    svg->width = unsigned(result.naturalSize.width());
    svg->height = unsigned(result.naturalSize.height());
    // The outcome is only tested after the stream is closed and its text freed, so a failed play
    // goes through the same cleanup.
    const wmf_error_t played = wmf_play(api.get(), 0, &bbox);

    char *text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api.get(), svg->out, &text, &length);
    if (text) {
        result.svg = QByteArray(text, qsizetype(length));
        wmf_free(api.get(), text);
    }
    if (played != wmf_E_None || result.svg.isEmpty())
        throw EInvalidGraphic(invalidMetafile);
    return result;
}

Result fromEmf(const QByteArray &bytes)
{
    if (!isEnhancedMetafile(bytes))
        throw EInvalidGraphic(invalidMetafile);
    // rclFrame, in hundredths of a millimetre.
    const auto frame = [&](int i) { return double(qint32(le32(bytes, 24 + 4 * i))); };
    // An inch is 2540 hundredths of a millimetre, so a frame 21000 wide gives 21000 * 96 / 2540 =
    // 793.7, rounded to 794 pixels.
    const double perHundredthMm = ScreenDpi / 2540.0;

    Result result;
    result.naturalSize = checkedSize(
        std::abs(frame(2) - frame(0)) * perHundredthMm, std::abs(frame(3) - frame(1)) * perHundredthMm);

    QByteArray input = checkedEmfRecords(bytes); // the library takes a mutable pointer
    generatorOptions options {};
    options.nameSpace = nullptr; // plain SVG elements; a prefix would also be leaked by the library
    options.svgDelimiter = true;
    options.imgWidth = result.naturalSize.width();
    options.imgHeight = result.naturalSize.height();
    options.emfplus = false;
    char *svg = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &svg, &length, &options);
    // The text is the caller's to free. That happens before the outcome is tested, so that a
    // failed conversion cannot leak it.
    if (svg) {
        result.svg = QByteArray(svg, qsizetype(length));
        std::free(svg);
    }
    if (!ok || result.svg.isEmpty())
        throw EInvalidGraphic(invalidMetafile);
    return result;
}

} // namespace MetafileConversion
