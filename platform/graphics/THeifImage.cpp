#include "platform/graphics/THeifImage.h"

#include "platform/graphics/ExifData.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"

#include <cmath>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace {

struct ContextFree {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct OptionsFree {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};

// What decoding takes a pixel, measured on a 12-megapixel photo: the decoder's colour planes
// and the library's RGB picture beside the one kept.
constexpr int DecodingBytesPerPixel = 8;

[[noreturn]] void refuse(const heif_error &error)
{
    throw EInvalidGraphic(QStringLiteral("Image HEIF incorrecte (%1)")
                              .arg(QString::fromUtf8(error.message ? error.message : "")));
}

void check(const heif_error &error)
{
    if (error.code != heif_error_Ok)
        refuse(error);
}

// The TIFF structure of the picture's first EXIF block: libheif gives it after four bytes that
// say how far into the rest the TIFF header starts.
QByteArray exifOf(const heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    // A block too large for a JPEG marker is not carried.
    if (size < 4 || size > 65533)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    const quint32 offset = (quint32(quint8(block[0])) << 24) | (quint32(quint8(block[1])) << 16)
        | (quint32(quint8(block[2])) << 8) | quint32(quint8(block[3]));
    if (offset > quint32(block.size() - 4))
        return {};
    return block.mid(4 + qsizetype(offset));
}

QByteArray iccOf(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > 255 * (65533 - 14))
        return {};
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

void releaseImage(void *image)
{
    heif_image_release(static_cast<heif_image *>(image));
}

} // namespace

namespace {

using Context = std::unique_ptr<heif_context, ContextFree>;

// The file's structure read, its primary picture's size judged against the budget.
Context readContext(const QByteArray &bytes, heif_image_handle **primary, QSize *size)
{
    // Once per process: libheif's decoders are set up on first use.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    Q_UNUSED(initialised);

    Context context(heif_context_alloc());
    if (!context)
        throw EInvalidGraphic(QStringLiteral("Image HEIF incorrecte"));
    // The library refuses any picture of the file (a tile, the alpha plane) beyond limit x limit
    // pixels, while reading too: it is first set past any size a file can name, so that the
    // budget judges the picture's own claim with its own words, then tightened before decoding.
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 17);
    // The library would start threads of its own for a grid's tiles; they decode on the thread
    // that asked (the decode pool's or a job's), so that the program's background work stays
    // where it is counted and bounded.
    heif_context_set_max_decoding_threads(context.get(), 0);
    check(heif_context_read_from_memory_without_copy(
        context.get(), bytes.constData(), size_t(bytes.size()), nullptr));

    check(heif_context_get_primary_image_handle(context.get(), primary));
    *size = QSize(heif_image_handle_get_width(*primary), heif_image_handle_get_height(*primary));
    if (size->isEmpty()) {
        heif_image_handle_release(*primary);
        throw EInvalidGraphic(QStringLiteral("Image HEIF incorrecte"));
    }
    if (!PictureBudget::fits(*size, DecodingBytesPerPixel)) {
        heif_image_handle_release(*primary);
        throw EInvalidGraphic(PictureBudget::tooLargeText(*size));
    }
    return context;
}

// The smallest thumbnail of `primary` that covers `shown` and keeps the primary's proportions
// (a thumbnail turned otherwise than its picture is passed over); nullptr when none does.
heif_image_handle *thumbnailFor(heif_image_handle *primary, QSize natural, QSize shown)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0 || shown.isEmpty()
        || (shown.width() >= natural.width() && shown.height() >= natural.height()))
        return nullptr;
    // A file may name any number of them: a few are looked at.
    std::vector<heif_item_id> ids(size_t(qMin(count, 16)));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), int(ids.size()));
    heif_image_handle *best = nullptr;
    qint64 bestArea = 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle *thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &thumbnail).code != heif_error_Ok)
            continue;
        const QSize size(heif_image_handle_get_width(thumbnail), heif_image_handle_get_height(thumbnail));
        const qint64 area = qint64(size.width()) * size.height();
        const bool sameShape = (natural.width() >= natural.height()) == (size.width() >= size.height());
        if (sameShape && size.width() >= shown.width() && size.height() >= shown.height()
            && size.width() < natural.width() && (!best || area < bestArea)) {
            if (best)
                heif_image_handle_release(best);
            best = thumbnail;
            bestArea = area;
        } else {
            heif_image_handle_release(thumbnail);
        }
    }
    return best;
}

} // namespace

QSize THeifImage::claimed(const QByteArray &bytes)
{
    heif_image_handle *primary = nullptr;
    QSize size;
    const Context context = readContext(bytes, &primary, &size);
    heif_image_handle_release(primary);
    return size;
}

DecodedPicture THeifImage::decode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor)
{
    heif_image_handle *primary = nullptr;
    QSize size;
    const Context context = readContext(bytes, &primary, &size);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    // The parts of the picture are no larger than the picture itself, or than the tiles a small
    // one is coded in: an alpha plane or a tile that claims more is refused before it is decoded.
    const int budgetSide = int(qMin<qint64>(qint64(std::sqrt(double(PictureBudget::bytes()) / 4)), 1 << 17));
    heif_context_set_maximum_image_size_limit(
        context.get(), qMin(budgetSide, qMax(qMax(size.width(), size.height()), 4096)));

    // The EXIF block's own thumbnail, a small JPEG, is the cheapest copy when it covers what is shown.
    if (shownFor) {
        const QByteArray exif = exifOf(primary);
        const QByteArray segment = exif.isEmpty() ? QByteArray() : QByteArray("Exif\0\0", 6) + exif;
        const QImage small
            = DecodedPictures::exifThumbnail(segment, ExifData::orientation(segment), size, shownFor(size));
        if (!small.isNull()) {
            DecodedPicture picture;
            picture.image = DecodedPicture::kept(small);
            picture.carried = DecodedPicture::markersOf(exif, iccOf(primary));
            picture.natural = size;
            return picture;
        }
    }
    const std::unique_ptr<heif_image_handle, HandleRelease> thumbnail(
        shownFor ? thumbnailFor(primary, size, shownFor(size)) : nullptr);
    heif_image_handle *const source = thumbnail ? thumbnail.get() : primary;
    if (!thumbnail)
        DecodedPictures::noteWholeDecode();
    const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    // The container's rotation and mirror make the picture upright (the library's default).
    options->ignore_transformations = 0;
    heif_image *decoded = nullptr;
    check(heif_decode_image(source, &decoded, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const QSize decodedSize(heif_image_get_width(decoded, heif_channel_interleaved),
        heif_image_get_height(decoded, heif_channel_interleaved));
    if (!pixels || decodedSize.isEmpty() || !PictureBudget::fits(decodedSize, 4)) {
        heif_image_release(decoded);
        throw EInvalidGraphic(QStringLiteral("Image HEIF incorrecte"));
    }
    // The library's pixels are wrapped, not copied, until they take the kept form.
    const QImage wrapped(pixels, decodedSize.width(), decodedSize.height(), stride,
        alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888, releaseImage, decoded);

    DecodedPicture picture;
    picture.image = DecodedPicture::kept(wrapped);
    if (picture.image.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(decodedSize));
    picture.carried = DecodedPicture::markersOf(exifOf(primary), iccOf(primary));
    if (thumbnail)
        picture.natural = size;
    return picture;
}
