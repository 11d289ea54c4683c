#pragma once

// Reading picture files for the commands that convert them: only regular files are
// opened (a fifo cannot stall the window), and the bytes are streamed or mapped rather
// than copied into memory first, so a picture is held once, as pixels.

#include "platform/graphics/BitmapRows.h"
#include "platform/graphics/JpegCodec.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class JobProgress;
class PictureFile;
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
    // Between bands, `progress` hears the rows done and may stop the work (EAbort).
    void writeJpeg(QIODevice &device, int quality, JobProgress &progress) const;
    // The same for work that nobody watches.
    void writeJpeg(QIODevice &device, int quality) const;

private:
    std::optional<BitmapRows> m_rows;
    QImage m_image;
};

// A JPEG file opened to be written as a BMP file, upright. Its header is read and checked when
// it is opened, so that a damaged file or a picture too large is refused before a name is
// asked; the rows then go from the decoder into the file a band at a time, so a picture of any
// size takes a band's memory (a photo whose orientation swaps rows and columns is decoded
// whole first, within the memory budget).
class JpegSource {
public:
    // EFOpenError when the file cannot be opened, EJPEG with the decoder's message number when
    // its header is damaged, EFCreateError when the picture is too large for a BMP file
    // (TBitmap::checkWritable), EJPEG with the budget's text when its pixels are beyond the
    // memory budget.
    explicit JpegSource(const QString &path);
    ~JpegSource();
    JpegSource(const JpegSource &) = delete;
    JpegSource &operator=(const JpegSource &) = delete;

    // Upright.
    QSize size() const { return m_header.size; }

    // The uncompressed 24-bit BMP file into `device`, the same bytes as TBitmap::writeBmp of the
    // whole decoded picture. The decoder gives the rows top down and the file holds them bottom
    // up: `device` must be able to seek, each band is placed where it belongs. Between bands,
    // `progress` hears the rows done and may stop the work (EAbort), as may a decoder error
    // (EJPEG): the caller's safe writer then leaves nothing behind.
    void writeBmp(QIODevice &device, JobProgress &progress) const;
    // The same for work that nobody watches.
    void writeBmp(QIODevice &device) const;

private:
    std::shared_ptr<const PictureFile> m_file;
    JpegCodec::Header m_header;
};

// Whether the first bytes of the file at `path` name one of the kinds that a conversion to JPEG
// reads whole through its own library (PNG, WebP, TIFF, HEIF, AVIF, JPEG XL), whatever its name
// says: a WebP downloaded as "photo.jpg" converts as the WebP it is. EFOpenError when it is no
// readable regular file.
bool holdsDecodedKind(const QString &path);

// An icon file. EFOpenError, or EInvalidGraphic "Image icône incorrecte".
std::unique_ptr<TIcon> readIcon(const QString &path);

} // namespace ConversionReader
