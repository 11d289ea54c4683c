/*
 * Turns a picture file, or bytes already in memory, into pixels and JPEG markers by choosing the
 * library for its kind, and holds the helpers that prepare those pixels and markers. readFile()
 * goes through readShown(), which checks the file's size, settles the kind from the first bytes
 * and then hands the content to a decoder; decodeBytes() makes the same choice for a block of
 * bytes. The watcher is the one state kept between calls, in an atomic because decodes run on
 * several threads.
 */
#include "platform/graphics/DecodedPicture.h"

#include "platform/graphics/ExifData.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/graphics/THeifImage.h"
#include "platform/graphics/TJxlImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/TRasterImage.h"
#include "platform/graphics/TiffCodec.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QColorSpace>
#include <QPainter>
#include <atomic>

JpegCodec::Markers DecodedPicture::markersOf(const QByteArray &tiff, const QByteArray &icc)
{
    JpegCodec::Markers markers;
    // Eight bytes are the TIFF header alone; anything shorter cannot be a TIFF structure and
    // leaves the marker empty. The length 6 is given because the literal holds zero bytes, at
    // which a plain C string would end.
    if (tiff.size() >= 8)
        markers.exif = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG marker holds 65533 bytes: the profile goes in numbered chunks after its 14-byte
    // signature and sequence, at most 255 of them.
    constexpr qsizetype ChunkBytes = 65533 - 14;
    // Rounded up: a profile of 65519 bytes takes one chunk, 65520 bytes take two (65519 and 1),
    // and an empty one takes none.
    const qsizetype count = (icc.size() + ChunkBytes - 1) / ChunkBytes;
    // The sequence number and the count are one byte each, so a profile that needs more than 255
    // chunks is left out whole rather than cut.
    if (count > 0 && count <= 255) {
        for (qsizetype i = 0; i < count; ++i) {
            QByteArray chunk("ICC_PROFILE\0", 12);
            chunk.append(char(i + 1));
            chunk.append(char(count));
            chunk.append(icc.mid(i * ChunkBytes, ChunkBytes));
            markers.icc.append(chunk);
        }
    }
    return markers;
}

QImage DecodedPicture::overWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    // A null image here means that its pixels could not be allocated, or that the source was
    // empty; the caller gets it as it is.
    if (opaque.isNull())
        return opaque;
    // The pixel values are copied without a colour conversion, so the copy must name the same
    // colour space to look the same.
    opaque.setColorSpace(image.colorSpace());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

QImage DecodedPicture::kept(const QImage &image)
{
    return image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

namespace DecodedPictures {

DecodedPicture readFile(const QString &path)
{
    return readShown(*PictureFile::open(path), {});
}

bool namesDecodedKind(const QString &path)
{
    switch (PictureKinds::ofExtension(TPicture::extensionOf(path))) {
    case PictureKinds::Kind::Heif:
    case PictureKinds::Kind::JpegXl:
    case PictureKinds::Kind::Png:
    case PictureKinds::Kind::WebP:
    case PictureKinds::Kind::Tiff: return true;
    default: return false;
    }
}

namespace {

// Set on one thread and read on the decoding ones.
std::atomic<DecodeWatcher> decodeWatcher {nullptr};

// The kind among these that `bytes` name, else the one the extension of `path` names.
PictureKinds::Kind kindOf(const QByteArray &head, const QString &path)
{
    // Bytes that name a bitmap, a JPEG or a GIF count as no answer, since no decoder here reads
    // those: the extension then decides, and decodeAs() throws when it names none of these kinds
    // either.
    PictureKinds::Kind kind = PictureKinds::sniff(head);
    if (kind == PictureKinds::Kind::Unknown || kind == PictureKinds::Kind::Bitmap
        || kind == PictureKinds::Kind::Jpeg || kind == PictureKinds::Kind::Gif)
        kind = PictureKinds::ofExtension(TPicture::extensionOf(path));
    return kind;
}

DecodedPicture decodeAs(
    PictureKinds::Kind kind, const QByteArray &bytes, const QString &path, const ShownSize &shownFor)
{
    switch (kind) {
    case PictureKinds::Kind::Heif: return THeifImage::decode(bytes, shownFor);
    case PictureKinds::Kind::JpegXl: return TJxlImage::decode(bytes, shownFor);
    case PictureKinds::Kind::Png:
    case PictureKinds::Kind::WebP: return TRasterImage::decode(bytes, kind, shownFor);
    case PictureKinds::Kind::Tiff: return TiffCodec::decode(TiffCodec::Input::of(bytes), shownFor);
    default: throw EInvalidGraphic(QStringLiteral("Image incorrecte (%1)").arg(path));
    }
}

} // namespace

void setDecodeWatcher(DecodeWatcher watcher)
{
    decodeWatcher = watcher;
}

void noteWholeDecode()
{
    // Loaded once into a local, so that a watcher cleared by another thread between the test and
    // the call cannot lead to a null call.
    if (const DecodeWatcher watcher = decodeWatcher.load())
        watcher();
}

QImage exifThumbnail(const QByteArray &exif, int orientation, QSize natural, QSize shown)
{
    if (shown.isEmpty() || natural.isEmpty())
        return {};
    const QByteArray jpeg = ExifData::thumbnail(exif);
    if (jpeg.isEmpty())
        return {};
    try {
        const JpegCodec::Source source(jpeg);
        // Only the header is read at this point, so a thumbnail that does not fit is refused
        // before its pixels are decoded.
        const QSize upright
            = PictureOrientation::uprightSize(JpegCodec::readHeader(source).size, orientation);
        // Within a pixel of the picture's proportions at the thumbnail's size.
        const qint64 across = qint64(upright.width()) * natural.height();
        // Cross products compare the proportions without dividing, in 64 bits so that they cannot
        // overflow. For a 6000x4000 picture, a 160x120 thumbnail gives 640000 against 720000: the
        // difference of 80000 exceeds 6000, so it is refused. For a 4000x3000 picture both
        // products are 480000 and it passes.
        const qint64 down = qint64(upright.height()) * natural.width();
        // No larger than the picture, whose claim the budget has judged.
        if (upright.width() < shown.width() || upright.height() < shown.height()
            || upright.width() > natural.width() || upright.height() > natural.height()
            || qAbs(across - down) > qMax<qint64>(natural.width(), natural.height()))
            return {};
        // Scale 8 stands for 8/8, the thumbnail's full size.
        return PictureOrientation::upright(JpegCodec::decode(source, 8), orientation);
    } catch (const Exception &) {
        // A damaged thumbnail is passed over: the picture itself is decoded.
        return {};
    }
}

DecodedPicture decodeBytes(const QByteArray &bytes, const QString &path)
{
    return decodeAs(kindOf(bytes.left(PictureKinds::HeadBytes), path), bytes, path, {});
}

DecodedPicture readShown(const PictureFile &fileRef, const ShownSize &shownFor)
{
    const PictureFile *const file = &fileRef;
    const QString &path = file->path();
    if (file->size() > PictureBudget::bytes())
        throw EInvalidGraphic(
            QStringLiteral("Fichier trop grand pour la mémoire de cet ordinateur (%1)").arg(path));
    // The bytes decide among these kinds; anything else is read as its name says, and refused.
    const PictureKinds::Kind kind = kindOf(file->read(0, PictureKinds::HeadBytes), path);
    // A TIFF is read where the library asks: a reduced copy costs its own bytes, not the file's.
    if (kind == PictureKinds::Kind::Tiff)
        return TiffCodec::decode(TiffCodec::Input::of(*file), shownFor);
    // This read holds the whole file in memory beside the pixels, which is why its size was
    // compared with the budget first.
    return decodeAs(kind, file->read(0, file->size()), path, shownFor);
}

} // namespace DecodedPictures
