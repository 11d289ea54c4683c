#pragma once

// A HEIF picture: HEIC (HEVC), AVIF (AV1) and the other kinds of the same container, read by
// libheif. The primary picture is decoded whole when the file is read, upright: the
// container's rotation and mirror are applied by the library, and its EXIF orientation only
// records what they undo.

#include "platform/graphics/TDecodedImage.h"

class THeifImage : public TDecodedImage {
    Q_OBJECT

public:
    void loadFromBytes(const QByteArray &bytes) override;

    // The primary picture of `bytes`, its EXIF block and colour profile. EInvalidGraphic "Image
    // HEIF incorrecte" with the library's reason, or the budget's text for a picture whose
    // header claims more than it allows (refused before any decode).
    static DecodedPicture decode(const QByteArray &bytes);
};
