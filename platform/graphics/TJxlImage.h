#pragma once

// A JPEG XL picture, read by libjxl: decoded whole when the file is read, upright (the library
// applies the orientation that the picture's header gives). A picture that moves plays by itself
// while it is shown, as a GIF does, and says so with changed() at every frame: its frames are
// decoded one at a time as they come, so that only the frame shown and the library's canvas are
// held, however many frames the file has. One whose canvas could not be held twice within the
// budget, or whose frames stop decoding, keeps the last frame it showed.

#include "platform/graphics/TDecodedImage.h"

#include <QTimer>
#include <memory>

class TJxlImage : public TDecodedImage {
    Q_OBJECT

public:
    TJxlImage();
    ~TJxlImage() override;

    void setShown(bool shown) override;
    // The frames of a picture that moves (counted up to MaxCountedFrames), 1 for a still one.
    int frameCount() const { return m_frameCount; }
    bool animating() const;
    static constexpr int MaxCountedFrames = 100000;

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
    void adopt(const QByteArray &bytes, DecodedPicture picture) override;

private:
    class Player;
    void showNextFrame();

    std::unique_ptr<Player> m_player;
    QTimer m_frameTimer;
    int m_frameCount = 1;
    int m_firstFrameMs = 0;
};
