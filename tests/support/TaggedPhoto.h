#pragma once

// JPEG files as cameras and phones write them, made in the test: pixels stored as the sensor
// saw them, an EXIF block (APP1) saying how the camera was held, when the photo was taken and
// its pixel size, and an ICC colour profile in APP2 chunks. The block is written byte by byte
// after the encoder's output, in either byte order, so the program's own reader is not what
// makes it.

#include "platform/graphics/JpegCodec.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>

namespace TaggedPhoto {

// Four quarters that tell every turn and mirror apart.
inline const QColor TopLeft = QColor(220, 30, 30); // red
inline const QColor TopRight = QColor(30, 190, 30); // green
inline const QColor BottomLeft = QColor(30, 30, 220); // blue
inline const QColor BottomRight = QColor(230, 220, 30); // yellow

inline QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2, halfHeight = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, TopLeft);
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, TopRight);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, BottomLeft);
    painter.fillRect(
        halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight, BottomRight);
    return image;
}

inline constexpr char DateTaken[] = "2021:07:14 09:30:00";

struct Tiff {
    bool bigEndian = false;
    QByteArray bytes;

    void put(quint32 value, int length)
    {
        for (int i = 0; i < length; ++i) {
            const int shift = 8 * (bigEndian ? length - 1 - i : i);
            bytes.append(char((value >> shift) & 0xFF));
        }
    }
    void entry(quint16 tag, quint16 type, quint32 count, quint32 value, int valueLength)
    {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        put(value, valueLength);
        if (valueLength < 4)
            put(0, 4 - valueLength);
    }
};

// The EXIF block (APP1 payload): IFD0 with the orientation and the Exif IFD, which holds the
// date the photo was taken and its pixel width (LONG) and height (SHORT), as cameras mix them.
inline QByteArray exifBlock(int orientation, QSize pixels, bool bigEndian = false)
{
    constexpr quint16 Short = 3, Long = 4, Ascii = 2;
    Tiff tiff {bigEndian, {}};
    tiff.bytes.append(bigEndian ? "MM" : "II");
    tiff.put(42, 2);
    tiff.put(8, 4); // IFD0 right after the header
    const quint32 exifIfd = 8 + 2 + 2 * 12 + 4;
    tiff.put(2, 2);
    tiff.entry(0x0112, Short, 1, quint32(orientation), 2);
    tiff.entry(0x8769, Long, 1, exifIfd, 4);
    tiff.put(0, 4); // no next IFD
    const quint32 dateAt = exifIfd + 2 + 3 * 12 + 4;
    tiff.put(3, 2);
    tiff.entry(0x9003, Ascii, sizeof(DateTaken), dateAt, 4);
    tiff.entry(0xA002, Long, 1, quint32(pixels.width()), 4);
    tiff.entry(0xA003, Short, 1, quint32(pixels.height()), 2);
    tiff.put(0, 4);
    tiff.bytes.append(DateTaken, sizeof(DateTaken));
    return QByteArray("Exif\0\0", 6) + tiff.bytes;
}

// A small colour profile: the 128-byte header with its signature and a tag table of none.
inline QByteArray iccProfile()
{
    QByteArray profile(132, '\0');
    const quint32 size = quint32(profile.size());
    for (int i = 0; i < 4; ++i)
        profile[i] = char(size >> (24 - 8 * i));
    profile.replace(4, 4, "none");
    profile[8] = 4; // version 4.2
    profile[9] = 0x20;
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "RGB ");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    return profile;
}

// The profile in APP2 chunks of at most `chunkSize` bytes, numbered as the format wants.
inline QList<QByteArray> iccChunks(const QByteArray &profile, int chunkSize)
{
    QList<QByteArray> chunks;
    const int count = int((profile.size() + chunkSize - 1) / chunkSize);
    for (int i = 0; i < count; ++i)
        chunks.append(QByteArray("ICC_PROFILE\0", 12) + char(i + 1) + char(count)
            + profile.mid(i * chunkSize, chunkSize));
    return chunks;
}

inline QByteArray segment(int marker, const QByteArray &payload)
{
    const int length = int(payload.size()) + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

// `jpeg` with the EXIF block and the profile's chunks right after its start of image.
inline QByteArray withMarkers(
    const QByteArray &jpeg, const QByteArray &exif, const QList<QByteArray> &icc = {})
{
    QByteArray segments;
    if (!exif.isEmpty())
        segments += segment(0xE1, exif);
    for (const QByteArray &chunk : icc)
        segments += segment(0xE2, chunk);
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// The quarters stored at `stored`, tagged with `orientation`.
inline QByteArray photo(QSize stored, int orientation, bool bigEndian = false)
{
    return withMarkers(JpegCodec::encode(quarters(stored)), exifBlock(orientation, stored, bigEndian));
}

// What the upright picture of the quarters shows in its corners, read off the definition of
// each EXIF orientation rather than computed: top-left, top-right, bottom-left, bottom-right.
struct Corners {
    QColor topLeft, topRight, bottomLeft, bottomRight;
};

inline Corners uprightCorners(int orientation)
{
    const QColor r = TopLeft, g = TopRight, b = BottomLeft, y = BottomRight;
    switch (orientation) {
    case 2: return {g, r, y, b}; // mirrored left to right
    case 3: return {y, b, g, r}; // half a turn
    case 4: return {b, y, r, g}; // mirrored top to bottom
    case 5: return {r, b, g, y}; // transposed
    case 6: return {b, r, y, g}; // a quarter turn clockwise
    case 7: return {y, g, b, r}; // transversed
    case 8: return {g, y, r, b}; // a quarter turn anticlockwise
    default: return {r, g, b, y};
    }
}

} // namespace TaggedPhoto
