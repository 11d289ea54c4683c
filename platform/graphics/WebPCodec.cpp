/*
 * Turns the bytes of a still WebP into an upright QImage, and reads its size, EXIF block and
 * colour profile. Both claimed() and decode() read the header through featuresOf() and pass it to
 * checked(), so a damaged or oversized picture is refused before pixel memory is taken.
 * Orientation comes from the EXIF chunk; the library works in stored axes, so sizes are converted
 * between stored and upright on the way in and out. No state is kept between calls: each one
 * parses the bytes again.
 */
#include "platform/graphics/WebPCodec.h"

#include "platform/graphics/ExifData.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/sysutils/Exceptions.h"

#include <webp/decode.h>
#include <webp/demux.h>

namespace WebPCodec {

namespace {

// A block larger than a JPEG marker holds is not carried.
constexpr qsizetype MaxExifBytes = 65533 - 6;
// A JPEG profile is split over at most 255 markers, each giving up 14 bytes to its header: 255 *
// 65519 = 16707345 bytes.
constexpr qsizetype MaxProfileBytes = 255 * (65533 - 14);

[[noreturn]] void refuse()
{
    throw EInvalidGraphic(QStringLiteral("Image WebP incorrecte"));
}

WebPBitstreamFeatures featuresOf(const QByteArray &bytes)
{
    WebPBitstreamFeatures features {};
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), &features)
            != VP8_STATUS_OK
        || features.width <= 0 || features.height <= 0)
        refuse();
    return features;
}

// Returns the size as stored, before any orientation is applied.
QSize checked(const WebPBitstreamFeatures &features, qint64 fileBytes)
{
    const QSize stored(features.width, features.height);
    if (!PictureBudget::fits(stored, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(stored));
    // A lossless stream packs like a deflate one, and a lossy one far less: a small file claiming
    // a picture of gigabytes is refused before its memory is taken.
    if (!PictureBudget::fitsPacked(stored, 4, fileBytes, PictureBudget::DeflatePixelsPerByte))
        throw EInvalidGraphic(PictureBudget::beyondFileText(stored, fileBytes));
    return stored;
}

// The payload of the container's first chunk named `fourcc`.
QByteArray chunkOf(const QByteArray &bytes, const char *fourcc, qsizetype maxBytes)
{
    const WebPData data {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    WebPDemuxer *demuxer = WebPDemux(&data);
    if (!demuxer)
        return {};
    QByteArray payload;
    WebPChunkIterator chunk {};
    if (WebPDemuxGetChunk(demuxer, fourcc, 1, &chunk)) {
        // Six bytes of slack let a full-size EXIF block through with its "Exif\0\0" prefix still
        // on; callers apply the exact limit afterwards. An oversized chunk gives an empty payload,
        // like an absent one.
        if (qsizetype(chunk.chunk.size) <= maxBytes + 6)
            payload
                = QByteArray(reinterpret_cast<const char *>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demuxer);
    return payload;
}

int orientationOf(const QByteArray &bytes)
{
    return ExifData::orientation(DecodedPicture::markersOf(exifOf(bytes), {}).exif);
}

} // namespace

bool isAnimated(const QByteArray &bytes)
{
    WebPBitstreamFeatures features {};
    return WebPGetFeatures(
               reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), &features)
        == VP8_STATUS_OK
        && features.has_animation;
}

QByteArray exifOf(const QByteArray &bytes)
{
    QByteArray exif = chunkOf(bytes, "EXIF", MaxExifBytes);
    // The length is given because the literal holds NULs, at which a plain C string would end.
    if (exif.startsWith(QByteArray("Exif\0\0", 6)))
        exif.remove(0, 6);
    // With the prefix, a chunk of 65533 bytes becomes 65527 and is kept; without it, the same
    // 65533 bytes are dropped.
    return exif.size() <= MaxExifBytes ? exif : QByteArray();
}

QByteArray iccOf(const QByteArray &bytes)
{
    const QByteArray icc = chunkOf(bytes, "ICCP", MaxProfileBytes);
    return icc.size() <= MaxProfileBytes ? icc : QByteArray();
}

QSize claimed(const QByteArray &bytes)
{
    const QSize stored = checked(featuresOf(bytes), bytes.size());
    return PictureOrientation::uprightSize(stored, orientationOf(bytes));
}

DecodedPicture decode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor)
{
    const WebPBitstreamFeatures features = featuresOf(bytes);
    const QSize stored = checked(features, bytes.size());
    DecodedPicture picture;
    picture.carried = DecodedPicture::markersOf(exifOf(bytes), iccOf(bytes));
    const int orientation = ExifData::orientation(picture.carried.exif);
    const QSize natural = PictureOrientation::uprightSize(stored, orientation);

    QSize decoded = stored;
    if (shownFor) {
        const QSize shown = shownFor(natural);
        // The caller answers in upright axes while the library scales in stored ones. A 4000x3000
        // picture on its side is 3000x4000 upright; an answer of 300x400 becomes 400x300 here, and
        // upright() turns the result back.
        const QSize wanted = PictureOrientation::transposes(orientation) ? shown.transposed() : shown;
        // Scaling only ever shrinks: an empty answer, or one larger on either side, leaves the
        // full stored size.
        if (!wanted.isEmpty() && wanted.width() <= stored.width() && wanted.height() <= stored.height()
            && wanted != stored)
            decoded = wanted;
    }

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        refuse();
    const bool alpha = features.has_alpha != 0;
    // Qt's 32-bit pixels are blue, green, red, alpha bytes: the library writes them as they are kept.
    QImage image(decoded, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(decoded));
    // The lower-case mode multiplies colours by alpha, as the premultiplied format expects; the
    // opaque one fills the fourth byte with 255, as RGB32 requires.
    config.output.colorspace = alpha ? MODE_bgrA : MODE_BGRA;
    // The library writes straight into the QImage, which keeps ownership, so the image must
    // outlive WebPDecode and its stride must be passed on.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    if (decoded != stored) {
        config.options.use_scaling = 1;
        config.options.scaled_width = decoded.width();
        config.options.scaled_height = decoded.height();
    }
    const VP8StatusCode status
        = WebPDecode(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), &config);
    // Runs before the status check so that a failed decode releases its buffer too; the external
    // pixels are left alone.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        refuse();
    picture.image = PictureOrientation::upright(std::move(image), orientation);
    if (picture.image.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(natural));
    // Set only for a reduced decode, so a full-size result leaves it at its default.
    if (decoded != stored)
        picture.natural = natural;
    return picture;
}

} // namespace WebPCodec
