#pragma once

// A PNG, WebP or TIFF picture: a TIFF read by libtiff (TiffCodec), a still WebP by libwebp
// (WebPCodec), a PNG and an animated WebP by Qt's own readers. Decoded when the file is read,
// upright by the EXIF orientation it carries (a TIFF's own orientation tag), the first page of a
// TIFF. A WebP of several frames plays by itself while it is shown, as a GIF does, and says so
// with changed() at every frame; so does an animated PNG, its frames read by ApngFrames.

#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/TDecodedImage.h"

#include <QTimer>
#include <memory>

class ApngFrames;
class QBuffer;
class QMovie;

class TRasterImage : public TDecodedImage {
    Q_OBJECT

public:
    // `kind`: what the file is read as (PNG, WebP or TIFF).
    explicit TRasterImage(PictureKinds::Kind kind);
    ~TRasterImage() override;

    void setShown(bool shown) override;

    int frameCount() const { return m_frameCount; }
    bool animating() const;

    // The first frame of `bytes` read as `kind`, upright, with its EXIF block and colour
    // profile. EInvalidGraphic "Image PNG incorrecte" (WebP, TIFF) for a damaged file, or the
    // budget's text for a picture whose header claims more than it allows (refused before any
    // decode). Given `shownFor`, a TIFF's reduced copy or a still WebP's scaled output at the size
    // it gives stands in for the whole picture where it is smaller (the result's `natural` then
    // says the picture's size).
    static DecodedPicture decode(
        const QByteArray &bytes, PictureKinds::Kind kind, const DecodedPictures::ShownSize &shownFor = {});
    // The upright size the header of `bytes` claims; the errors of decode() before any decode.
    static QSize claimed(const QByteArray &bytes, PictureKinds::Kind kind);

protected:
    QSize claimedSize(const QByteArray &bytes) const override { return claimed(bytes, m_kind); }
    DecodedPicture decodeWhole(const QByteArray &bytes) const override { return decode(bytes, m_kind); }
    void adopt(const QByteArray &bytes, DecodedPicture picture) override;

private:
    static bool readByQt(const QByteArray &bytes, PictureKinds::Kind kind);
    void onFrameChanged();
    void showNextPngFrame();

    PictureKinds::Kind m_kind;
    int m_frameCount = 0;
    std::unique_ptr<QBuffer> m_device; // the movie reads its frames from it while it plays
    std::unique_ptr<QMovie> m_movie;
    std::unique_ptr<ApngFrames> m_pngFrames;
    QTimer m_pngTimer; // the next frame of an animated PNG, while it is shown
};
