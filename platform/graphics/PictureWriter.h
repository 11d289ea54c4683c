#pragma once

// Writes a picture to a file whose content matches its name: JPEG for ".jpg" and
// ".jpeg" (baseline colour at quality 90), GIF for ".gif" (giflib, its median-cut
// quantiser bringing the picture to 256 colours), an icon for ".ico" (Qt's writer),
// PNG for ".png" (written a band of rows at a time), and an uncompressed 24-bit BMP for
// ".bmp" and a name without extension. A name of any other extension is refused: its
// readers would take BMP bytes for a damaged file. The file appears whole or not at all;
// an existing one is replaced only once the new one is complete.

#include "platform/graphics/JpegCodec.h"

#include <QImage>
#include <QString>

class TPicture;

namespace PictureWriter {

// The kinds of content, as chosen by the name's extension (compared without regard to case).
// EFCreateError naming the extension, before anything is made, for one that none is.
enum class Kind { Bitmap, Jpeg, Gif, Icon, Png };
Kind kindFor(const QString &path);

// Throws EFCreateError "Ne peut créer le fichier <path>" when the file cannot be created or the
// picture cannot be encoded, EInOutError when a write fails part-way (a full disk). A picture too
// large for a BMP file (4 GiB) is refused with EFCreateError before the file is created.
// A JPEG carries `carried` from the photo it was made from; other kinds have no room for it.
void save(const QImage &image, const QString &path, const JpegCodec::Markers &carried = {});

// What a picture made from what `picture` holds should carry: a JPEG, HEIF, JPEG XL, PNG, WebP
// or TIFF photo's EXIF block and colour profile; nothing for other kinds. EJPEG when the photo's file no
// longer reads.
JpegCodec::Markers carriedFrom(const TPicture &picture);

} // namespace PictureWriter
