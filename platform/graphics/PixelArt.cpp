#include "platform/graphics/PixelArt.h"

#include <QGuiApplication>
#include <cmath>

namespace PixelArt {

QPixmap scaled(const QPixmap &art, qreal ratio)
{
    if (art.isNull() || ratio <= 1.0)
        return art;
    const QSize device(int(std::lround(art.width() * ratio)), int(std::lround(art.height() * ratio)));
    QPixmap copy = art.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    copy.setDevicePixelRatio(ratio);
    return copy;
}

QIcon icon(const QPixmap &art)
{
    QIcon icon(art);
    for (const qreal ratio : {2.0, 3.0})
        icon.addPixmap(scaled(art, ratio));
    return icon;
}

QCursor cursor(const QPixmap &art, QPoint hotSpot)
{
    // The hot spot is given in the cursor's own units, which the ratio set on the picture keeps.
    return QCursor(scaled(art, qApp ? qApp->devicePixelRatio() : 1.0), hotSpot.x(), hotSpot.y());
}

} // namespace PixelArt
