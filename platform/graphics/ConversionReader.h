#pragma once

// Reading picture files for the commands that convert them: only regular files are
// opened (a fifo cannot stall the window), and the bytes are streamed or mapped rather
// than copied into memory first, so a picture is held once, as pixels.

#include "platform/graphics/BitmapRows.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class QFile;
class QIODevice;
class TIcon;

namespace ConversionReader {

// Opens a regular file for reading; EFOpenError for anything else (a fifo, a folder, a device)
// and for a file that cannot be opened. Never blocks on opening.
std::unique_ptr<QFile> openRegularFile(const QString &path);

// A BMP file opened to be written as JPEG. The usual bitmap (24 bits a pixel, uncompressed)
// stays in its file and streams into the encoder a band of rows at a time, so a picture of
// any size takes a band's memory; every other kind is read whole by the bitmap class first.
class BitmapSource {
public:
    // EFOpenError when the file cannot be opened, EInvalidGraphic "Image bitmap incorrecte"
    // when its content is no bitmap, or the picture is too large to hold.
    explicit BitmapSource(const QString &path);
    ~BitmapSource();
    BitmapSource(const BitmapSource &) = delete;
    BitmapSource &operator=(const BitmapSource &) = delete;

    QSize size() const;

    // Baseline colour JPEG at `quality` into `device`. A file cut short since it was opened
    // raises EInvalidGraphic part-way: the caller's safe writer then leaves nothing behind.
    void writeJpeg(QIODevice &device, int quality) const;

private:
    std::optional<BitmapRows> m_rows;
    QImage m_image;
};

// A JPEG file decoded at full size in 24-bit colour, to be written as a BMP file. EFOpenError,
// EJPEG with the decoder's message number, or EFCreateError before decoding when the picture
// is too large for a BMP file (TBitmap::checkWritable).
QImage readJpeg(const QString &path);

// An icon file. EFOpenError, or EInvalidGraphic "Image icône incorrecte".
std::unique_ptr<TIcon> readIcon(const QString &path);

} // namespace ConversionReader
