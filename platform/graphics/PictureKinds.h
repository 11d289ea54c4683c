#pragma once

// The picture kinds the loader reads, told by a file's first bytes. A file's name is often
// wrong about its content (a WebP downloaded as "photo.jpg"): the loader trusts the bytes where
// they name a kind it reads, and the extension otherwise.

#include <QByteArray>
#include <QString>

namespace PictureKinds {

enum class Kind {
    Unknown,
    Bitmap,
    Jpeg,
    Gif,
    Png,
    WebP,
    Tiff,
    Heif, // HEIC, HEIF and AVIF: one container, read by one library
    JpegXl,
};

// How many first bytes sniff() needs.
constexpr int HeadBytes = 32;

// The kind that `head` (a file's first bytes) starts like; Unknown when none of these.
Kind sniff(const QByteArray &head);

// The kind an extension (without its dot, any case) names; Unknown for the kinds that are not
// told by their bytes (icons, metafiles) and for the others.
Kind ofExtension(const QString &extension);

// Whether `extension` (with its dot, upper case: ".HEIC") is one of the kinds that a conversion
// to JPEG reads whole through its own library: PNG, WebP, TIFF, HEIF, AVIF and JPEG XL.
bool convertsToJpeg(const QString &extension);

} // namespace PictureKinds
