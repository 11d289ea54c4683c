/*
 * Encodes a PNG from bands of rows, so the whole picture need not be in memory at once. The
 * constructor writes the signature and header, write() takes the bands from top to bottom, and
 * finish() must come last to end the compressed data. One deflate stream and one output buffer run
 * through all these calls, so data chunks are cut where the buffer fills, not at rows or bands.
 */
#include "platform/graphics/PngBandWriter.h"

#include "platform/sysutils/Exceptions.h"

#include <QIODevice>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace {

// A fast level: the copy is read back once by the desktop, and the default level takes several
// times as long on a photo for a file a fifth smaller.
constexpr int CompressionLevel = 3;
constexpr qsizetype ChunkBytes = 256 * 1024;
constexpr uchar SubFilter = 1;

EInvalidGraphic compressionError()
{
    return EInvalidGraphic(QStringLiteral("Erreur de compression PNG"));
}

} // namespace

// Held by pointer because zlib's state points back at its z_stream, which must not move. If
// deflateInit fails, deflateEnd still runs and merely rejects the empty state.
struct PngBandWriter::Stream {
    z_stream zlib {};
    std::vector<uchar> out = std::vector<uchar>(size_t(ChunkBytes));
    std::vector<uchar> row;
    ~Stream() { deflateEnd(&zlib); }
};

PngBandWriter::PngBandWriter(QIODevice &device, QSize size, bool hasAlpha)
    : m_device(device)
    , m_size(size)
    , m_alpha(hasAlpha)
    , m_stream(std::make_unique<Stream>())
{
    if (deflateInit(&m_stream->zlib, CompressionLevel) != Z_OK)
        throw compressionError();
    m_stream->zlib.next_out = m_stream->out.data();
    m_stream->zlib.avail_out = uInt(ChunkBytes);
    m_stream->row.resize(1 + size_t(size.width()) * (hasAlpha ? 4 : 3));

    m_device.write("\x89PNG\r\n\x1a\n", 8);
    uchar header[13];
    qToBigEndian(quint32(size.width()), header);
    qToBigEndian(quint32(size.height()), header + 4);
    header[8] = 8; // bits a channel
    header[9] = hasAlpha ? 6 : 2; // RGBA or RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, one filter byte a row
    header[12] = 0; // not interlaced
    writeChunk("IHDR", header, sizeof header);
}

PngBandWriter::~PngBandWriter() = default;

void PngBandWriter::write(const QImage &band)
{
    // Gives the channel order PNG stores, whatever the band's format. A band must be as wide as
    // the size given to the constructor; rows past the declared height are dropped.
    const QImage rows = band.convertToFormat(m_alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int channels = m_alpha ? 4 : 3;
    const qsizetype rowBytes = qsizetype(m_size.width()) * channels;
    uchar *filtered = m_stream->row.data();
    for (int y = 0; y < rows.height() && m_rowsWritten < m_size.height(); ++y, ++m_rowsWritten) {
        // Each byte less the same channel of the pixel on its left: photos compress far better.
        const uchar *in = rows.constScanLine(y);
        filtered[0] = SubFilter;
        // Differences wrap modulo 256: the RGB bytes 10 20 30, 12 19 30 become 10 20 30, 2 255 0.
        for (qsizetype i = 0; i < rowBytes; ++i)
            filtered[1 + i] = uchar(in[i] - (i >= channels ? in[i - channels] : 0));
        compress(filtered, 1 + rowBytes, false);
    }
}

void PngBandWriter::finish()
{
    // The header has already promised this many rows, so a short picture ends in an exception.
    if (m_rowsWritten != m_size.height())
        throw compressionError();
    compress(nullptr, 0, true);
    writeChunk("IEND", nullptr, 0);
}

void PngBandWriter::compress(const uchar *bytes, qsizetype count, bool last)
{
    z_stream &zlib = m_stream->zlib;
    zlib.next_in = const_cast<uchar *>(bytes);
    zlib.avail_in = uInt(count);
    // Without `last`, a partly filled buffer waits for later rows; a full one is written and
    // deflate called again, since it may hold more output. Z_BUF_ERROR then only means nothing was
    // left to do. With `last`, the loop runs until Z_STREAM_END and writes the remainder.
    for (;;) {
        const int status = deflate(&zlib, last ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR)
            throw compressionError();
        const bool full = zlib.avail_out == 0;
        if (full || (last && status == Z_STREAM_END)) {
            writeChunk("IDAT", m_stream->out.data(), ChunkBytes - qsizetype(zlib.avail_out));
            zlib.next_out = m_stream->out.data();
            zlib.avail_out = uInt(ChunkBytes);
        }
        if (last ? status == Z_STREAM_END : (zlib.avail_in == 0 && !full))
            return;
    }
}

void PngBandWriter::writeChunk(const char *type, const uchar *data, qsizetype length)
{
    uchar lengthBytes[4];
    qToBigEndian(quint32(length), lengthBytes);
    m_device.write(reinterpret_cast<const char *>(lengthBytes), 4);
    m_device.write(type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    // Skipped for an empty chunk: crc32 given a null pointer returns its starting value, which
    // would lose the CRC of the type.
    if (length > 0) {
        m_device.write(reinterpret_cast<const char *>(data), length);
        crc = crc32(crc, data, uInt(length));
    }
    uchar crcBytes[4];
    qToBigEndian(quint32(crc), crcBytes);
    m_device.write(reinterpret_cast<const char *>(crcBytes), 4);
}
