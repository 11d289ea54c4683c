#pragma once

// TIFF pictures through libtiff: the first page, 8 and 16 bits a sample, RGB, grey, palette and
// CMYK, in strips or tiles, stood upright by the file's orientation tag. A scanner or a photo
// program often stores smaller copies of the page beside it (SubIFDs, or later directories
// marked as reduced images); a picture shown smaller than the page is decoded from the smallest
// copy that still covers what is shown, which costs a fraction of the page's decode. The file
// is read through the library where it asks, so such a copy costs its own bytes, not the file's.

#include "platform/graphics/DecodedPicture.h"

#include <QByteArray>
#include <QSize>
#include <functional>

class PictureFile;

namespace TiffCodec {

// Where the bytes come from: up to `max` bytes at `offset` into `into`, fewer at the end, -1 on
// a failed read. Never throws.
struct Input {
    std::function<qint64(qint64 offset, char *into, qint64 max)> readAt;
    qint64 size = 0;
    // The bytes themselves where they are in memory, which the library then reads in place.
    const char *inMemory = nullptr;

    static Input of(const QByteArray &bytes);
    static Input of(const PictureFile &file);
};

// The page's upright size. EInvalidGraphic "Image TIFF incorrecte" when it is no TIFF the
// library reads, the budget's text when the page claims more than the budget allows.
QSize claimed(const Input &input);

// The page upright, with the EXIF block a JPEG written from it carries (the file's own EXIF and
// GPS directories and its camera's tags, upright) and its colour profile. Given `shownFor`, the
// smallest reduced copy at least as large as the size it gives for the page's upright size
// stands in for the page (the result's `natural` is then the page's size). The errors of
// claimed(), refused before any decode; EInvalidGraphic "Image TIFF incorrecte" with the
// library's reason for pixels that do not decode.
DecodedPicture decode(const Input &input, const DecodedPictures::ShownSize &shownFor = {});

} // namespace TiffCodec
