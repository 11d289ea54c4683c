#include "platform/graphics/TiffCodec.h"

#include "platform/graphics/ExifData.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <tiffio.h>
#include <vector>

namespace TiffCodec {

Input Input::of(const QByteArray &bytes)
{
    return {[bytes](qint64 offset, char *into, qint64 max) -> qint64 {
                if (offset < 0 || max < 0)
                    return -1;
                if (offset >= bytes.size())
                    return 0;
                const qint64 count = qMin(max, qint64(bytes.size()) - offset);
                std::memcpy(into, bytes.constData() + offset, size_t(count));
                return count;
            },
        bytes.size(), bytes.constData()};
}

Input Input::of(const PictureFile &file)
{
    return {[&file](qint64 offset, char *into, qint64 max) { return file.readAt(offset, into, max); },
        file.size()};
}

namespace {

// A file may name any number of reduced copies, in a chain of any length: a few are looked at.
constexpr int MaxLevelsLooked = 16;

// What the library reads through: the input and a position, and the first error it reported.
struct Stream {
    const Input *input = nullptr;
    qint64 position = 0;
    QString error;
};

tmsize_t readProc(thandle_t handle, void *into, tmsize_t size)
{
    auto *stream = static_cast<Stream *>(handle);
    const qint64 count = stream->input->readAt(stream->position, static_cast<char *>(into), qint64(size));
    if (count > 0)
        stream->position += count;
    return tmsize_t(count);
}

tmsize_t writeProc(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *stream = static_cast<Stream *>(handle);
    const qint64 base = whence == SEEK_CUR ? stream->position : whence == SEEK_END ? stream->input->size : 0;
    // A move back comes as the unsigned form of a negative offset.
    const auto delta = static_cast<qint64>(offset);
    qint64 target = 0;
    if (__builtin_add_overflow(base, delta, &target) || target < 0)
        return toff_t(-1);
    stream->position = target;
    return toff_t(target);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(static_cast<Stream *>(handle)->input->size);
}

int mapProc(thandle_t handle, void **base, toff_t *size)
{
    const Input *input = static_cast<Stream *>(handle)->input;
    if (!input->inMemory)
        return 0;
    *base = const_cast<char *>(input->inMemory);
    *size = toff_t(input->size);
    return 1;
}

void unmapProc(thandle_t, void *, toff_t) { }

int onError(TIFF *, void *user, const char *, const char *format, va_list arguments)
{
    auto *stream = static_cast<Stream *>(user);
    if (stream->error.isEmpty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        stream->error = QString::fromUtf8(text);
    }
    return 1;
}

// The library's warnings (an unknown tag, a value out of the norm) say nothing the user can act on.
int onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

[[noreturn]] void refuse(const QString &reason)
{
    if (reason.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Image TIFF incorrecte"));
    throw EInvalidGraphic(QStringLiteral("Image TIFF incorrecte (%1)").arg(reason));
}

struct Close {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using Handle = std::unique_ptr<TIFF, Close>;

// The file opened at its first directory. No allocation of the library's may pass the budget,
// whatever a strip or a tile claims.
Handle open(Stream &stream)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        refuse({});
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(PictureBudget::bytes()));
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &stream);
    // Bytes in memory are read in place; a file through the procedures.
    TIFF *tiff = TIFFClientOpenExt("picture", stream.input->inMemory ? "r" : "rm", &stream, readProc,
        writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        refuse(stream.error);
    return Handle(tiff);
}

struct Page {
    QSize stored;
    int orientation = ExifData::Upright;
};

QSize sizeOf(TIFF *tiff)
{
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    return {int(qMin<uint32_t>(width, INT_MAX)), int(qMin<uint32_t>(height, INT_MAX))};
}

// The current directory, as the first page: its size judged against the budget.
Page pageOf(TIFF *tiff, const Stream &stream)
{
    Page page;
    page.stored = sizeOf(tiff);
    if (page.stored.isEmpty())
        refuse(stream.error);
    if (!PictureBudget::fits(page.stored, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(page.stored));
    // However it is compressed, a byte paints no more pixels than a deflate stream's: a few hundred
    // bytes claiming a page of gigabytes are refused before its memory is taken.
    if (!PictureBudget::fitsPacked(page.stored, 4, stream.input->size, PictureBudget::DeflatePixelsPerByte))
        throw EInvalidGraphic(PictureBudget::beyondFileText(page.stored, stream.input->size));
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8)
        page.orientation = orientation;
    return page;
}

bool isReducedCopy(TIFF *tiff)
{
    uint32_t kind = 0;
    return TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind) && (kind & FILETYPE_REDUCEDIMAGE);
}

// Where a reduced copy is: one of the page's SubIFDs (by offset) or a later directory (by index).
struct Level {
    QSize stored;
    std::optional<toff_t> subIfd;
    tdir_t directory = 0;
};

// The smallest reduced copy of the page that covers `shown` (upright) and keeps the page's
// proportions; none when no copy does. Leaves the library at any directory.
std::optional<Level> levelFor(TIFF *tiff, const Page &page, QSize shown)
{
    const QSize wanted = PictureOrientation::transposes(page.orientation) ? shown.transposed() : shown;
    if (wanted.isEmpty()
        || (wanted.width() >= page.stored.width() && wanted.height() >= page.stored.height()))
        return std::nullopt;
    std::optional<Level> best;
    const auto consider = [&](const Level &level) {
        char message[1024] = {};
        const qint64 w = level.stored.width(), h = level.stored.height();
        const qint64 pw = page.stored.width(), ph = page.stored.height();
        // Halved with rounding up, a copy's sides are within a pixel of the page's proportions.
        const bool sameShape = qAbs(h * pw - ph * w) <= pw + ph;
        if (isReducedCopy(tiff) && sameShape && w >= wanted.width() && h >= wanted.height() && w < pw
            && TIFFRGBAImageOK(tiff, message)
            && (!best || w * h < qint64(best->stored.width()) * best->stored.height()))
            best = level;
    };

    std::vector<toff_t> subIfds;
    uint16_t count = 0;
    toff_t *offsets = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) && offsets)
        subIfds.assign(offsets, offsets + qMin<int>(count, MaxLevelsLooked));
    for (const toff_t offset : subIfds) {
        if (TIFFSetSubDirectory(tiff, offset))
            consider({sizeOf(tiff), offset, 0});
    }
    if (!TIFFSetDirectory(tiff, 0))
        return best;
    for (tdir_t index = 1; index <= MaxLevelsLooked && TIFFReadDirectory(tiff); ++index)
        consider({sizeOf(tiff), std::nullopt, index});
    return best;
}

// The most common page, 8-bit RGB in strips, read strip by strip straight into the picture's rows:
// the library's general reader packs and unpacks each pixel, at twice the time. A null picture
// for any other page.
QImage plainRgbPixels(TIFF *tiff, QSize stored, const Stream &stream)
{
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB || bits != 8
        || samples != 3 || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tiff))
        return {};
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const qint64 rowBytes = qint64(stored.width()) * 3;
    const tmsize_t stripBytes = TIFFStripSize(tiff);
    if (rowsPerStrip == 0 || stripBytes <= 0
        || stripBytes / rowBytes < qMin<qint64>(rowsPerStrip, stored.height()))
        return {};
    QImage pixels(stored, QImage::Format_RGB32);
    if (pixels.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(stored));
    std::vector<char> strip(static_cast<size_t>(stripBytes));
    for (int top = 0; top < stored.height(); top += int(qMin<uint32_t>(rowsPerStrip, INT_MAX))) {
        const int rows = int(qMin<qint64>(rowsPerStrip, stored.height() - top));
        const tmsize_t read = TIFFReadEncodedStrip(
            tiff, TIFFComputeStrip(tiff, uint32_t(top), 0), strip.data(), tmsize_t(rows * rowBytes));
        if (read < tmsize_t(rows * rowBytes))
            refuse(stream.error);
        // Straight into the form the picture is kept in, without a copy of the page in between.
        for (int i = 0; i < rows; ++i) {
            const auto *in = reinterpret_cast<const uchar *>(strip.data() + i * rowBytes);
            auto *out = reinterpret_cast<QRgb *>(pixels.scanLine(top + i));
            for (int x = 0; x < stored.width(); ++x, in += 3)
                out[x] = qRgb(in[0], in[1], in[2]);
        }
    }
    return pixels;
}

// The pixels of the current directory, of `stored` size, in the order they are stored.
QImage storedPixels(TIFF *tiff, QSize stored, const Stream &stream)
{
    if (QImage plain = plainRgbPixels(tiff, stored, stream); !plain.isNull())
        return plain;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        refuse(QString::fromUtf8(message));
    TIFFRGBAImage reader {};
    if (!TIFFRGBAImageBegin(&reader, tiff, 1, message))
        refuse(QString::fromUtf8(message));
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage *)> ending(&reader, TIFFRGBAImageEnd);
    // The rows as they are stored; the orientation turns them afterwards, all eight ways alike.
    reader.req_orientation = ORIENTATION_TOPLEFT;
    reader.orientation = ORIENTATION_TOPLEFT;
    // The library gives red, green, blue and alpha bytes, alpha already multiplied in.
    QImage pixels(stored, reader.alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    if (pixels.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(stored));
    if (!TIFFRGBAImageGet(&reader, reinterpret_cast<uint32_t *>(pixels.bits()), uint32_t(stored.width()),
            uint32_t(stored.height())))
        refuse(stream.error);
    return pixels;
}

QByteArray iccOf(TIFF *tiff)
{
    uint32_t size = 0;
    void *data = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) || !data || size == 0
        || size > 255 * (65533 - 14))
        return {};
    return {static_cast<const char *>(data), qsizetype(size)};
}

} // namespace

QSize claimed(const Input &input)
{
    Stream stream;
    stream.input = &input;
    const Handle tiff = open(stream);
    const Page page = pageOf(tiff.get(), stream);
    return PictureOrientation::uprightSize(page.stored, page.orientation);
}

DecodedPicture decode(const Input &input, const DecodedPictures::ShownSize &shownFor)
{
    Stream stream;
    stream.input = &input;
    const Handle tiff = open(stream);
    const Page page = pageOf(tiff.get(), stream);
    const QSize natural = PictureOrientation::uprightSize(page.stored, page.orientation);
    const QByteArray icc = iccOf(tiff.get());

    std::optional<Level> level = shownFor ? levelFor(tiff.get(), page, shownFor(natural)) : std::nullopt;
    QSize stored = page.stored;
    if (level) {
        const bool there = level->subIfd ? TIFFSetSubDirectory(tiff.get(), *level->subIfd)
                                         : TIFFSetDirectory(tiff.get(), level->directory);
        if (there)
            stored = level->stored;
        else
            level.reset();
    }
    if (!level && shownFor && !TIFFSetDirectory(tiff.get(), 0))
        refuse(stream.error);

    // This library refuses an uncompressed tile it reads through the procedures (it measures the
    // tile against its rounded-up buffer): such a picture is read from its bytes in memory.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    if (!input.inMemory && TIFFIsTiled(tiff.get()) && compression == COMPRESSION_NONE) {
        QByteArray bytes(qsizetype(input.size), Qt::Uninitialized);
        if (input.readAt(0, bytes.data(), input.size) != input.size)
            refuse({});
        return decode(Input::of(bytes), shownFor);
    }

    DecodedPicture picture;
    picture.image = PictureOrientation::upright(
        DecodedPicture::kept(storedPixels(tiff.get(), stored, stream)), page.orientation);
    if (picture.image.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(natural));
    const auto readAt = [&input](qint64 offset, qint64 length) {
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        const qint64 count = input.readAt(offset, bytes.data(), length);
        return count == length ? bytes : QByteArray();
    };
    picture.carried = DecodedPicture::markersOf(ExifData::ofTiffFile(readAt, natural), icc);
    if (level)
        picture.natural = natural;
    return picture;
}

} // namespace TiffCodec
