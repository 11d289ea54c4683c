#pragma once

// A PNG file written a band of rows at a time: 8 bits a channel, RGB or, for a picture with
// an alpha channel, RGBA; each row filtered by its left neighbour and compressed by zlib as it
// comes, so that memory holds one band whatever the picture's size. Runs on any thread.
//
//   PngBandWriter png(device, size, hasAlpha);
//   png.write(band); ...   // the picture's rows, top to bottom, in bands of any height
//   png.finish();          // the file is complete once every row came

#include <QImage>
#include <QSize>
#include <memory>

class QIODevice;

class PngBandWriter {
public:
    // Writes the file's signature and header into `device`. A device that refuses bytes keeps
    // its own error for its owner to report.
    PngBandWriter(QIODevice &device, QSize size, bool hasAlpha);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter &) = delete;
    PngBandWriter &operator=(const PngBandWriter &) = delete;

    // The next rows of the picture: `band` is as wide as the picture, in any format.
    void write(const QImage &band);
    // Ends the compressed rows and the file. Raises EInvalidGraphic when rows are missing or
    // the compressor failed.
    void finish();

private:
    struct Stream;
    void compress(const uchar *bytes, qsizetype count, bool last);
    void writeChunk(const char *type, const uchar *data, qsizetype length);

    QIODevice &m_device;
    QSize m_size;
    bool m_alpha;
    int m_rowsWritten = 0;
    std::unique_ptr<Stream> m_stream;
};
