#pragma once

// A JPEG XL picture, read by libjxl: decoded whole when the file is read, upright (the library
// applies the orientation that the picture's header gives). A picture that moves shows its
// first frame.

#include "platform/graphics/TDecodedImage.h"

class TJxlImage : public TDecodedImage {
    Q_OBJECT

public:
    // The first frame of `bytes`, its EXIF block and colour profile. EInvalidGraphic "Image JPEG
    // XL incorrecte" for a damaged or truncated file, or the budget's text for a picture whose
    // header claims more than it allows (refused before any decode).
    // Given `shownFor`, the thumbnail of its EXIF box stands in for the picture where it covers
    // the size shown (the result's `natural` is then the picture's size).
    static DecodedPicture decode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor = {});
    // The upright size the header claims; the errors of decode() before any pixel is decoded.
    static QSize claimed(const QByteArray &bytes);

protected:
    QSize claimedSize(const QByteArray &bytes) const override { return claimed(bytes); }
    DecodedPicture decodeWhole(const QByteArray &bytes) const override { return decode(bytes); }
};
