/*
 * Derives the limits on decoded pictures from the machine's physical memory, asked for again at
 * each call.
 */
#include "platform/graphics/PictureBudget.h"

#include "platform/sysutils/SystemMemory.h"

#include <QImageReader>

namespace PictureBudget {

qint64 bytes()
{
    return physicalMemory() / 4;
}

qint64 shownBytes()
{
    // With 4 GiB of memory this is 256 MiB; from 8 GiB on, the cap of 512 MiB applies.
    return qMin(bytes() / 4, qint64(512) << 20);
}

bool fits(QSize size, int bytesPerPixel)
{
    if (size.width() < 0 || size.height() < 0)
        return false;
    // In 32 bits, 30000 x 30000 x 4 would overflow.
    return qint64(size.width()) * qint64(size.height()) * bytesPerPixel <= bytes();
}

QString tooLargeText(QSize size)
{
    return QStringLiteral("Image trop grande pour la mémoire de cet ordinateur (%1 x %2 pixels)")
        .arg(size.width())
        .arg(size.height());
}

void applyTo(QImageReader &reader)
{
    // The reader counts in megabytes.
    reader.setAllocationLimit(int(qMin<qint64>(bytes() >> 20, std::numeric_limits<int>::max())));
}

} // namespace PictureBudget
