#pragma once

// Still WebP pictures through libwebp: lossy and lossless, with alpha, upright by the EXIF
// orientation the file carries. A picture shown smaller than it is comes from the library's
// own scaled output, made as it decodes, without the whole picture in memory first. Its EXIF
// block and colour profile come from the container's chunks (libwebpdemux). An animated WebP
// is played by Qt's reader (TRasterImage), which keeps its frames' timing.

#include "platform/graphics/DecodedPicture.h"

#include <QByteArray>
#include <QSize>

namespace WebPCodec {

// Whether the container says it holds an animation; false for anything the library cannot read.
bool isAnimated(const QByteArray &bytes);

// The picture's upright size. EInvalidGraphic "Image WebP incorrecte" when it is no WebP the
// library reads, the budget's text when it claims more than the budget allows.
QSize claimed(const QByteArray &bytes);

// The upright picture, with its EXIF block and colour profile. Given `shownFor`, the library
// scales it as it decodes to the size that gives for the picture's upright size when that is
// smaller (the result's `natural` is then the picture's size). The errors of claimed(), refused
// before any decode, and EInvalidGraphic "Image WebP incorrecte" for pixels that do not decode.
DecodedPicture decode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor = {});

// The TIFF structure of the file's EXIF chunk (without JPEG's "Exif\0\0", which some writers put
// before it) and its colour profile; empty where it has none or the container is damaged.
QByteArray exifOf(const QByteArray &bytes);
QByteArray iccOf(const QByteArray &bytes);

} // namespace WebPCodec
