#include "platform/graphics/PictureBudget.h"

#include "platform/sysutils/SystemMemory.h"

#include <QImageReader>
#include <QtNumeric>
#include <limits>

namespace PictureBudget {

qint64 bytes()
{
    return physicalMemory() / 4;
}

qint64 shownBytes()
{
    return qMin(bytes() / 4, qint64(512) << 20);
}

qint64 byteCount(qint64 width, qint64 height, qint64 bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    qint64 pixels = 0, total = 0;
    if (qMulOverflow(width, height, &pixels) || qMulOverflow(pixels, bytesPerPixel, &total))
        return std::numeric_limits<qint64>::max();
    return total;
}

qint64 byteCount(QSize size, qint64 bytesPerPixel)
{
    return byteCount(size.width(), size.height(), bytesPerPixel);
}

bool fits(QSize size, int bytesPerPixel)
{
    if (size.width() < 0 || size.height() < 0)
        return false;
    return byteCount(size, bytesPerPixel) <= bytes();
}

qint64 packedBytes(qint64 fileBytes, qint64 pixelsPerByte, int bytesPerPixel)
{
    return qBound(PackedFloorBytes, byteCount(qMax<qint64>(fileBytes, 1), pixelsPerByte, bytesPerPixel),
        qMax(PackedFloorBytes, bytes()));
}

bool fitsPacked(QSize size, int bytesPerPixel, qint64 fileBytes, qint64 pixelsPerByte)
{
    if (size.width() < 0 || size.height() < 0)
        return false;
    return byteCount(size, bytesPerPixel)
        <= qMin(bytes(), packedBytes(fileBytes, pixelsPerByte, bytesPerPixel));
}

QString tooLargeText(QSize size)
{
    return QStringLiteral("Image trop grande pour la mémoire de cet ordinateur (%1 x %2 pixels)")
        .arg(size.width())
        .arg(size.height());
}

QString beyondFileText(QSize size, qint64 fileBytes)
{
    return QStringLiteral("Image incorrecte : %1 x %2 pixels annoncés, bien plus que n'en peut "
                          "peindre son fichier de %3 octets")
        .arg(size.width())
        .arg(size.height())
        .arg(fileBytes);
}

void applyTo(QImageReader &reader)
{
    // The reader counts in megabytes.
    reader.setAllocationLimit(int(qMin<qint64>(bytes() >> 20, std::numeric_limits<int>::max())));
}

} // namespace PictureBudget
