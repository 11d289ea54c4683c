#pragma once

// BMP files of 24 bits a pixel, uncompressed, written byte by byte for the tests of the
// bitmap reader: rows stored either way, any information header size, and bytes between
// the headers and the pixels, as other programs write them.

#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace PlainBitmap {

struct Layout {
    bool topDown = false; // a negative height: the first row stored is the top one
    int infoSize = 40;
    int gap = 0; // bytes between the headers and the pixels
};

inline QByteArray bytesOf(const QImage &picture, Layout layout = {})
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    const int stride = (width * 3 + 3) & ~3;
    const int offset = 14 + layout.infoSize + layout.gap;
    QByteArray bytes(offset + qsizetype(stride) * height, '\0');
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    data[0] = 'B';
    data[1] = 'M';
    qToLittleEndian(quint32(bytes.size()), data + 2);
    qToLittleEndian(quint32(offset), data + 10);
    qToLittleEndian(quint32(layout.infoSize), data + 14);
    qToLittleEndian(qint32(width), data + 18);
    qToLittleEndian(qint32(layout.topDown ? -height : height), data + 22);
    qToLittleEndian(quint16(1), data + 26);
    qToLittleEndian(quint16(24), data + 28);
    qToLittleEndian(quint32(0), data + 30);
    qToLittleEndian(quint32(stride * height), data + 34);
    // The gap holds bytes that are no pixels, and the padding too: neither may show.
    for (int i = 14 + layout.infoSize; i < offset; ++i)
        data[i] = 0xA5;
    for (int y = 0; y < height; ++y) {
        const int stored = layout.topDown ? y : height - 1 - y;
        uchar *out = data + offset + qsizetype(stored) * stride;
        const uchar *in = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
        for (int x = width * 3; x < stride; ++x)
            out[x] = 0x5A;
    }
    return bytes;
}

} // namespace PlainBitmap
