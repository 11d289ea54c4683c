/*
 * Clips the picture to the printable area, then redraws it once per band through a shifted
 * painter, so that each band keeps only its own rows.
 */
#include "platform/printers/PicturePrinting.h"

#include "platform/graphics/PictureDrawing.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"

#include <QImage>
#include <QPainter>

namespace PicturePrinting {

void drawInBands(QPainter &canvas, const PictureDrawing &drawing, const QRect &printable,
    JobProgress &progress, int rowsPerBand)
{
    // Only the part on the paper is sent, at its printed size.
    const QRect visible = drawing.target().toAlignedRect() & printable;
    if (visible.isEmpty() || drawing.empty())
        return;
    // A width of 4096 takes 16384 bytes a row, so BandBytes holds 2048 rows; a height of 5000 then
    // gives bands of 2048, 2048 and 904.
    if (rowsPerBand <= 0)
        rowsPerBand
            = int(qBound(qint64(1), BandBytes / (qint64(visible.width()) * 4), qint64(visible.height())));
    for (int top = visible.top(); top <= visible.bottom(); top += rowsPerBand) {
        const int rows = qMin(rowsPerBand, visible.bottom() + 1 - top);
        QImage band(visible.width(), rows, QImage::Format_RGB32);
        if (band.isNull())
            throw EPrinter(QStringLiteral("Mémoire insuffisante"));
        band.fill(Qt::white);
        QPainter painter(&band);
        // The drawing works in page coordinates: this brings the band's first page pixel to the
        // image's corner.
        painter.translate(-visible.left(), -top);
        drawing.draw(painter);
        painter.end();
        canvas.drawImage(QPoint(visible.left(), top), band);
        progress.bytesDone(top + rows - visible.top(), visible.height());
        progress.stopIfCancelled();
    }
}

} // namespace PicturePrinting
