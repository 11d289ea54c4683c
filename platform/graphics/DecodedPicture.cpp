#include "platform/graphics/DecodedPicture.h"

#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/THeifImage.h"
#include "platform/graphics/TJxlImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/TRasterImage.h"
#include "platform/graphics/TiffCodec.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QColorSpace>
#include <QPainter>

JpegCodec::Markers DecodedPicture::markersOf(const QByteArray &tiff, const QByteArray &icc)
{
    JpegCodec::Markers markers;
    if (tiff.size() >= 8)
        markers.exif = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG marker holds 65533 bytes: the profile goes in numbered chunks after its 14-byte
    // signature and sequence, at most 255 of them.
    constexpr qsizetype ChunkBytes = 65533 - 14;
    const qsizetype count = (icc.size() + ChunkBytes - 1) / ChunkBytes;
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
    if (opaque.isNull())
        return opaque;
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

DecodedPicture readShown(const PictureFile &fileRef, const ShownSize &shownFor)
{
    const PictureFile *const file = &fileRef;
    const QString &path = file->path();
    if (file->size() > PictureBudget::bytes())
        throw EInvalidGraphic(
            QStringLiteral("Fichier trop grand pour la mémoire de cet ordinateur (%1)").arg(path));
    // The bytes decide among these kinds; anything else is read as its name says, and refused.
    PictureKinds::Kind kind = PictureKinds::sniff(file->read(0, PictureKinds::HeadBytes));
    if (kind == PictureKinds::Kind::Unknown || kind == PictureKinds::Kind::Bitmap
        || kind == PictureKinds::Kind::Jpeg || kind == PictureKinds::Kind::Gif)
        kind = PictureKinds::ofExtension(TPicture::extensionOf(path));
    // A TIFF is read where the library asks: a reduced copy costs its own bytes, not the file's.
    if (kind == PictureKinds::Kind::Tiff)
        return TiffCodec::decode(TiffCodec::Input::of(*file), shownFor);
    const QByteArray bytes = file->read(0, file->size());
    switch (kind) {
    case PictureKinds::Kind::Heif: return THeifImage::decode(bytes, shownFor);
    case PictureKinds::Kind::JpegXl: return TJxlImage::decode(bytes);
    case PictureKinds::Kind::Png:
    case PictureKinds::Kind::WebP: return TRasterImage::decode(bytes, kind, shownFor);
    default: throw EInvalidGraphic(QStringLiteral("Image incorrecte (%1)").arg(path));
    }
}

} // namespace DecodedPictures
