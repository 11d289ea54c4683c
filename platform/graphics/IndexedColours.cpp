#include "platform/graphics/IndexedColours.h"

namespace IndexedColours {

QImage withFullTable(QImage image)
{
    if (image.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = image.colorTable();
        if (table.size() < 256) {
            table.resize(256, qRgb(0, 0, 0));
            image.setColorTable(table);
        }
        return image;
    }
    // One-bit pictures take only values 0 and 1; a table shorter than that is filled the same way.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        QList<QRgb> table = image.colorTable();
        if (table.size() < 2) {
            table.resize(2, qRgb(0, 0, 0));
            image.setColorTable(table);
        }
    }
    return image;
}

} // namespace IndexedColours
