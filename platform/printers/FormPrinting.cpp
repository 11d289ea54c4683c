#include "platform/printers/FormPrinting.h"

#include "platform/jobs/JobProgress.h"
#include "platform/printers/FormTiles.h"
#include "platform/printers/Printers.h"

#include <QPainter>
#include <QWidget>

namespace FormPrinting {

void printClientArea(QWidget &window, Printers &printers)
{
    NoProgress progress;
    printClientArea(window, printers, progress);
}

void printClientArea(QWidget &window, Printers &printers, JobProgress &progress)
{
    const int resolution = printers.resolution();
    printers.beginDoc(window.windowTitle());
    try {
        const FormTiles tiles(window, resolution);
        printers.drawCopies([&tiles, &progress](QPainter &canvas) {
            for (int i = 0; i < tiles.count(); ++i) {
                FormTiles::draw(canvas, tiles.render(i));
                progress.bytesDone(i + 1, tiles.count());
                progress.stopIfCancelled();
            }
        });
        printers.endDoc();
    } catch (...) {
        printers.abort();
        throw;
    }
}

} // namespace FormPrinting
