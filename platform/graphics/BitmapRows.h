#pragma once

// The usual bitmap, uncompressed with 24 bits a pixel, read where its rows lie: a band of
// rows is one read from the file (or the bytes) into the caller's memory, whichever way
// the file stores its rows. Conversion streams such a file into the JPEG encoder a band at
// a time; the bitmap class reads it whole through the same calls. Every other kind of
// bitmap (a colour table, masks, run-length coding, OS/2 headers) is Qt's reader's.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>
#include <optional>

class PictureFile;

class BitmapRows {
public:
    // The rows of `file` or of `bytes` when they hold such a bitmap whose rows all lie
    // within them; nothing for any other content (which the caller hands to Qt's reader).
    static std::optional<BitmapRows> of(std::shared_ptr<const PictureFile> file);
    static std::optional<BitmapRows> of(const QByteArray &bytes);

    QSize size() const { return m_size; }
    // Bytes of one row in the file, padding included: what a band's buffer needs a row.
    qsizetype stride() const { return m_stride; }

    // How many rows a band holds when about `bytes` of memory are spent on it (one at least).
    int rowsPerBand(qsizetype bytes) const;

    // Reads the picture's rows from `top` down, `count` of them, into `buffer` (count * stride()
    // bytes, blue-green-red a pixel) in one read, and sets `rows[i]` to where row top + i begins.
    // A file cut short since it was opened raises EInvalidGraphic "Image bitmap incorrecte".
    void readBand(int top, int count, uchar *buffer, const uchar **rows) const;

    // The whole picture in the layout Qt's reader gives such a file (32-bit RGB), read a band at
    // a time straight into its rows. EInvalidGraphic when it is beyond the picture budget.
    QImage toImage() const;

private:
    BitmapRows() = default;
    static std::optional<BitmapRows> fromHeader(const QByteArray &head, qint64 available);
    qint64 readAt(qint64 offset, char *into, qint64 max) const;

    std::shared_ptr<const PictureFile> m_file;
    QByteArray m_bytes;
    QSize m_size;
    qsizetype m_stride = 0;
    qint64 m_pixelOffset = 0;
    bool m_bottomUp = true;
};
