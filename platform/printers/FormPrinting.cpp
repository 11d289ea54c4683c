#include "platform/printers/FormPrinting.h"

#include "platform/controls/TImage.h"
#include "platform/graphics/DeferredDecodes.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/jobs/JobProgress.h"
#include "platform/printers/FormTiles.h"
#include "platform/printers/Printers.h"

#include <QPainter>
#include <QWidget>
#include <optional>

namespace FormPrinting {

namespace {

// The JPEG pictures that the window's picture controls show now. Window's thread.
std::vector<const TJPEGImage *> jpegPicturesOf(const QWidget &window)
{
    std::vector<const TJPEGImage *> pictures;
    for (const TImage *image : window.findChildren<TImage *>())
        if (const auto *jpeg = qobject_cast<const TJPEGImage *>(image->picture().graphic()))
            pictures.push_back(jpeg);
    return pictures;
}

// Tile `index` of `window` rendered on the window's thread without decoding there: a first render
// notes the JPEG parts it lacks, they are decoded where the work runs, and a second render draws
// them.
FormTile renderTile(const QWidget &window, const FormTiles &tiles, int index, JobProgress &progress)
{
    DeferredDecodes parts;
    FormTile tile = progress.ask([&] {
        const DeferredDecodes::Noting noting(parts, jpegPicturesOf(window));
        return tiles.render(index);
    });
    if (parts.isEmpty())
        return tile;
    parts.decode();
    return progress.ask([&] {
        parts.handOver();
        return tiles.render(index);
    });
}

} // namespace

void printClientArea(QWidget &window, Printers &printers)
{
    NoProgress progress;
    printClientArea(window, printers, progress);
}

// Runs on whichever thread the job's work runs: the window is read and its tiles rendered on the
// window's thread, one tile per call, so that the window paints between two tiles; the tiles are
// drawn on the page where the work runs.
void printClientArea(QWidget &window, Printers &printers, JobProgress &progress)
{
    const QString title = progress.ask([&window] { return window.windowTitle(); });
    const int resolution = printers.resolution();
    printers.beginDoc(title);
    try {
        std::optional<FormTiles> tiles;
        progress.onWindowThread([&] { tiles.emplace(window, resolution); });
        printers.drawCopies([&window, &tiles, &progress](QPainter &canvas) {
            for (int i = 0; i < tiles->count(); ++i) {
                const FormTile tile = renderTile(window, *tiles, i, progress);
                FormTiles::draw(canvas, tile);
                progress.bytesDone(i + 1, tiles->count());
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
