#pragma once

// A picture decoded whole by its kind's library (PNG, WebP, TIFF, HEIF, AVIF, JPEG XL): its upright
// pixels and what a JPEG written from it carries over (its EXIF block and colour profile, as JPEG
// markers). Every decoder here checks the size its header claims against the memory budget
// before it decodes a pixel.

#include "platform/graphics/JpegCodec.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

class PictureFile;

struct DecodedPicture {
    QImage image; // RGB32, or ARGB32_Premultiplied where the picture has alpha
    JpegCodec::Markers carried;
    // The picture's upright size when `image` is a smaller copy of it (its thumbnail); invalid
    // when `image` is the whole picture.
    QSize natural;

    // The markers of a photo whose EXIF data is `tiff` (the TIFF structure alone, without the
    // "Exif\0\0" that JPEG puts before it) and whose colour profile is `icc`; either may be empty.
    static JpegCodec::Markers markersOf(const QByteArray &tiff, const QByteArray &icc);

    // `image` with its alpha laid over white, opaque.
    static QImage overWhite(const QImage &image);

    // The image in the form the picture classes keep: RGB32 when opaque, premultiplied otherwise.
    static QImage kept(const QImage &image);
};

namespace DecodedPictures {

// Reads the file at `path` whole with the library of the kind among these that its first bytes
// name, or of the kind its extension names when they name none of these. EFOpenError when it is
// no readable regular file, EInvalidGraphic when it is no picture of these kinds, is damaged, or
// too large for the budget.
DecodedPicture readFile(const QString &path);

// The pixels of `file` shown at a size `shownFor` gives for the picture's natural size: a copy
// the file holds that is at least as large (a HEIF's thumbnail) when it has one, else the whole
// picture. The errors of readFile().
using ShownSize = std::function<QSize(QSize natural)>;
DecodedPicture readShown(const PictureFile &file, const ShownSize &shownFor);

// `bytes` decoded whole with the library of the kind among these that they name, or of the kind
// the extension of `path` names when they name none; the errors of readFile().
DecodedPicture decodeBytes(const QByteArray &bytes, const QString &path);

// For the tests: a function called on the thread of every whole decode of a HEIF or JPEG XL
// picture (thumbnails aside), so that they can tell which thread decodes; null for none.
using DecodeWatcher = void (*)();
void setDecodeWatcher(DecodeWatcher watcher);
void noteWholeDecode();

// The thumbnail that the EXIF block `exif` (a JPEG marker's payload, "Exif\0\0" first) holds, turned
// upright by `orientation`, when it covers `shown` and has the proportions of the picture's
// upright `natural` size: a camera's thumbnail of a wide photo is often letterboxed. Null when
// there is none such, or it does not decode.
QImage exifThumbnail(const QByteArray &exif, int orientation, QSize natural, QSize shown);

// Whether a file named `path` is read by these kinds' libraries (by its extension).
bool namesDecodedKind(const QString &path);

} // namespace DecodedPictures
