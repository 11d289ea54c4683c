#include "platform/graphics/PictureOrientation.h"

#include "platform/graphics/ExifData.h"

#include <algorithm>
#include <cstring>

namespace PictureOrientation {

namespace {

// Where the pixel (x, y) of the upright picture lies in the stored one: stored x is
// xFromX * x + xFromY * y + xBase, and likewise for y.
struct StoredMap {
    int xFromX, xFromY, xBase;
    int yFromX, yFromY, yBase;

    QPoint operator()(int x, int y) const
    {
        return {xFromX * x + xFromY * y + xBase, yFromX * x + yFromY * y + yBase};
    }
};

StoredMap storedMap(QSize stored, int orientation)
{
    const int right = stored.width() - 1;
    const int bottom = stored.height() - 1;
    switch (orientation) {
    case ExifData::Mirrored: return {-1, 0, right, 0, 1, 0};
    case ExifData::HalfTurn: return {-1, 0, right, 0, -1, bottom};
    case ExifData::UpsideDownMirrored: return {1, 0, 0, 0, -1, bottom};
    case ExifData::Transposed: return {0, 1, 0, 1, 0, 0};
    case ExifData::QuarterTurnClockwise: return {0, 1, 0, -1, 0, bottom};
    case ExifData::Transversed: return {0, -1, right, -1, 0, bottom};
    case ExifData::QuarterTurnAnticlockwise: return {0, -1, right, 1, 0, 0};
    default: return {1, 0, 0, 0, 1, 0};
    }
}

template<int Depth> struct Pixel {
    uchar bytes[Depth];
};

// Copies every pixel of `part` of `into` from its place in the stored picture, of which `band`
// holds the rows from `bandTop` on, in tiles small enough that the rows of both pictures that a
// tile touches stay in the cache.
template<int Depth>
void copyTiles(const QImage &band, int bandTop, QImage &into, QRect part, const StoredMap &map)
{
    constexpr int Tile = 64;
    const qsizetype inStride = band.bytesPerLine();
    const uchar *in = band.constBits();
    // One step right in the upright picture is this many bytes in the stored one.
    const qsizetype step = map.xFromX * Depth + map.yFromX * inStride;
    for (int tileY = part.top(); tileY <= part.bottom(); tileY += Tile) {
        const int endY = std::min(tileY + Tile, part.bottom() + 1);
        for (int tileX = part.left(); tileX <= part.right(); tileX += Tile) {
            const int endX = std::min(tileX + Tile, part.right() + 1);
            for (int y = tileY; y < endY; ++y) {
                const QPoint first = map(tileX, y);
                const uchar *from = in + qsizetype(first.y() - bandTop) * inStride + first.x() * Depth;
                auto *to = reinterpret_cast<Pixel<Depth> *>(into.scanLine(y) + tileX * Depth);
                for (int x = tileX; x < endX; ++x, from += step, ++to)
                    std::memcpy(to, from, Depth);
            }
        }
    }
}

// The orientation that turns the upright picture back into the stored one.
int inverse(int orientation)
{
    if (orientation == ExifData::QuarterTurnClockwise)
        return ExifData::QuarterTurnAnticlockwise;
    if (orientation == ExifData::QuarterTurnAnticlockwise)
        return ExifData::QuarterTurnClockwise;
    return orientation;
}

} // namespace

bool transposes(int orientation)
{
    return orientation >= ExifData::Transposed && orientation <= ExifData::QuarterTurnAnticlockwise;
}

bool mirrorsRows(int orientation)
{
    return orientation == ExifData::Mirrored || orientation == ExifData::HalfTurn;
}

bool flipsRows(int orientation)
{
    return orientation == ExifData::HalfTurn || orientation == ExifData::UpsideDownMirrored;
}

QSize uprightSize(QSize stored, int orientation)
{
    return transposes(orientation) ? stored.transposed() : stored;
}

QRect storedRegion(QRect upright, QSize stored, int orientation)
{
    if (upright.isEmpty())
        return {};
    const StoredMap map = storedMap(stored, orientation);
    const QPoint a = map(upright.left(), upright.top());
    const QPoint b = map(upright.right(), upright.bottom());
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRect uprightRegion(QRect stored, QSize storedSize, int orientation)
{
    return storedRegion(stored, uprightSize(storedSize, orientation), inverse(orientation));
}

void placeStoredRows(const QImage &band, int top, int count, QSize stored, int orientation, QImage &upright)
{
    const QRect part = uprightRegion(QRect(0, top, stored.width(), count), stored, orientation);
    const StoredMap map = storedMap(stored, orientation);
    if (band.depth() == 32)
        copyTiles<4>(band, top, upright, part, map);
    else
        copyTiles<3>(band, top, upright, part, map);
}

QImage upright(QImage stored, int orientation)
{
    if (stored.isNull() || orientation <= ExifData::Upright
        || orientation > ExifData::QuarterTurnAnticlockwise)
        return stored;
    if (!transposes(orientation))
        return std::move(stored).mirrored(mirrorsRows(orientation), flipsRows(orientation));
    QImage into(uprightSize(stored.size(), orientation), stored.format());
    if (into.isNull())
        return into;
    placeStoredRows(stored, 0, stored.height(), stored.size(), orientation, into);
    return into;
}

void mirrorRow(uchar *row, int width)
{
    if (width < 2)
        return;
    uchar *left = row;
    uchar *right = row + qsizetype(width - 1) * 3;
    for (; left < right; left += 3, right -= 3)
        std::swap_ranges(left, left + 3, right);
}

} // namespace PictureOrientation
