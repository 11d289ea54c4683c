#pragma once

// How large a decoded picture may be. A header can claim any size (a few hundred bytes
// of JPEG may announce 30000 x 30000 pixels); decoding such a claim at full size would
// take the machine's memory, so every full-size decode first asks here. A quarter of
// the physical memory leaves room for the program and the rest of the desktop and
// still holds photos of 100 megapixels and more.

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

class QImageReader;

namespace PictureBudget {

// The most bytes one decoded picture may take.
qint64 bytes();

// The most bytes a picture decoded only to be shown may take: a share of the budget, and no more
// than a photo of 170 megapixels needs, whatever the machine. A picture larger than that at the
// scale it is drawn at shows the part that is exposed, or a coarser scale of itself.
qint64 shownBytes();
// Sets shownBytes() to `bytes` (0: back to the machine's share), for a run that must see it at work
// with little memory.
void setShownBytes(qint64 bytes);

// What the pictures decoded to be shown hold together: the pictures on screen (a pane's, the
// enlarged view's) and what is read ahead for them draw on one account of shownBytes(), so that
// a view and its read-ahead never take more than that together. A picture on screen always
// takes what it needs: whoever reads ahead is asked to let go of what it holds. A read-ahead
// takes only the room that is left. Pixels that several hold (a picture that took what was read
// ahead for it) count once. Thread-safe.
class ShownPixels {
public:
    ShownPixels() = default;
    ~ShownPixels();
    ShownPixels(ShownPixels &&other) noexcept;
    ShownPixels &operator=(ShownPixels &&other) noexcept;
    ShownPixels(const ShownPixels &) = delete;
    ShownPixels &operator=(const ShownPixels &) = delete;

    // The pixels of a picture on screen, counted whatever they pass; the read-aheads are then
    // asked to make room. Empty for a null image.
    static ShownPixels hold(const QImage &image);
    // Room for `bytes` of pixels about to be decoded ahead of being shown; empty (false) when
    // they would pass what is left.
    static ShownPixels reserve(qint64 bytes);
    // The room reserved becomes `image`, decoded into it; false (and nothing held) when the image
    // takes more than was reserved and that passes what is left.
    bool becomes(const QImage &image);

    explicit operator bool() const { return m_held; }

private:
    void release();

    qint64 m_key = 0; // the pixels' cache key; 0 for room reserved
    qint64 m_bytes = 0;
    bool m_held = false;
};

// What the account holds now.
qint64 shownHeld();

// Asked to let go of pixels read ahead while the account is passed: drops what it holds, the
// least wanted first, until shownHeld() is within shownBytes() or it holds nothing. Called on
// the thread of the picture that needed the room, never while the account's own lock is held.
using ShownReclaimer = std::function<void()>;
int addShownReclaimer(ShownReclaimer reclaimer);
// Waits for a call of it that is running.
void removeShownReclaimer(int id);

// Bytes of `size` pixels decoded in 24-bit colour as a QImage holds them (rows padded to 4 bytes).
qint64 rgbImageBytes(QSize size);

// The bytes of `width` x `height` pixels of `bytesPerPixel` bytes, exact for whatever sides a
// header can claim (two 32-bit sides times a few bytes pass 64 bits): computed with the overflow
// checked, and the largest qint64 for anything beyond it. 0 when a side is empty or negative.
qint64 byteCount(qint64 width, qint64 height, qint64 bytesPerPixel);
qint64 byteCount(QSize size, qint64 bytesPerPixel);

// Whether a picture of `size` at `bytesPerPixel` fits.
bool fits(QSize size, int bytesPerPixel);

// What a file whose pixels are packed may take. A run-length or LZW stream of N bytes paints at
// most a bounded number of pixels a byte with anything but one colour (a run of two bytes paints
// 255 of them; a GIF code, 12 bits at most, no more than the 4096 of its longest string), so a
// canvas far beyond that is what no byte of the file paints: a 26-byte GIF may claim 16383 x
// 16383 pixels. A deflate stream (a PNG) gives at most 1032 bytes a byte, 8256 pixels of one bit. Such a
// picture may take what its bytes can paint, at least PackedFloorBytes whatever its file (room for any
// ordinary picture with a plain background), within the budget.
constexpr qint64 PackedFloorBytes = qint64(16) << 20;
constexpr qint64 RunLengthPixelsPerByte = 256;
constexpr qint64 LzwPixelsPerByte = 4096;
constexpr qint64 DeflatePixelsPerByte = 8256;
qint64 packedBytes(qint64 fileBytes, qint64 pixelsPerByte, int bytesPerPixel);
bool fitsPacked(QSize size, int bytesPerPixel, qint64 fileBytes, qint64 pixelsPerByte);

// The error text for a picture that does not fit.
QString tooLargeText(QSize size);
// The error text for a packed picture that claims far more than its file of `fileBytes` paints.
QString beyondFileText(QSize size, qint64 fileBytes);

// Lets a Qt image reader allocate up to the budget (its own default limit is far lower
// than a large photo needs, and no picture beyond the budget should be tried).
void applyTo(QImageReader &reader);

} // namespace PictureBudget
