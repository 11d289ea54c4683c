#pragma once

// A HEIF picture: HEIC (HEVC), AVIF (AV1) and the other kinds of the same container, read by
// libheif. The primary picture is decoded whole when the file is read, upright: the
// container's rotation and mirror are applied by the library, and its EXIF orientation only
// records what they undo.

#include "platform/graphics/TDecodedImage.h"

class THeifImage : public TDecodedImage {
    Q_OBJECT

public:
    // The primary picture of `bytes`, its EXIF block and colour profile. EInvalidGraphic "Image
    // HEIF incorrecte" with the library's reason, or the budget's text for a picture whose
    // header claims more than it allows (refused before any decode). Given `shownFor`, the
    // smallest thumbnail item at least as large as the size it gives stands in for the primary
    // picture (the result's `natural` is then the primary's size).
    static DecodedPicture decode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor = {});
    // The primary picture's upright size; the errors of decode() before any pixel is decoded.
    static QSize claimed(const QByteArray &bytes);

protected:
    QSize claimedSize(const QByteArray &bytes) const override { return claimed(bytes); }
    DecodedPicture decodeWhole(const QByteArray &bytes) const override { return decode(bytes); }
};
