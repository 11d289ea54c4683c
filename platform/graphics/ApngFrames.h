#pragma once

// The frames of an animated PNG, read by FFmpeg's APNG demuxer (libavformat) and decoder
// (libavcodec), which composes each frame over the canvas by the file's blend and dispose
// operations: Debian's libpng carries no APNG support, and Qt's reader shows the first frame
// alone. Frames are decoded one at a time as they are shown, so an animation of any length takes
// a frame's memory; the canvas is the picture's size, which the loader has judged against the
// memory budget already.

#include <QByteArray>
#include <QImage>
#include <memory>

class ApngFrames {
public:
    // The frame count that the animation control chunk before the picture's data names; 0 for a
    // PNG without one (a still picture) and for anything but a PNG.
    static int frameCountOf(const QByteArray &bytes);

    // EInvalidGraphic "Image PNG incorrecte" when the libraries cannot read the animation.
    explicit ApngFrames(QByteArray bytes);
    ~ApngFrames();
    ApngFrames(const ApngFrames &) = delete;
    ApngFrames &operator=(const ApngFrames &) = delete;

    // The next frame as shown (ARGB32 premultiplied, the canvas's size) and how long it stays;
    // false after the last one, or at a frame that does not decode.
    bool next(QImage *frame, int *delayMs);
    // Back to the first frame, for the next round.
    void rewind();

private:
    struct Reading;
    QByteArray m_bytes;
    std::unique_ptr<Reading> m_reading;
};
