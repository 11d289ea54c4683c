// The enlarged view of a 24-megapixel photo in the main window (1024 x 768):
// - opening the view: its first paint (the part that shows), and until the whole picture
//   at full size is kept and drawn (made meanwhile on the read-ahead's worker), against a
//   bare full-size libjpeg decode into a new buffer, measured beside it;
// - a zoom step ("+" and "-") and a pan step, each with the repaint of the whole window;
// - a repaint of the zoomed picture against a repaint at its own size.
// Usage: bench_view [photo.jpg]; without an argument it makes a 6000 x 4000 photo-like picture.

#include "app/TForm2.h"
#include "bench/support/BareJpeg.h"
#include "bench/support/PhotoWindow.h"
#include "bench/support/SyntheticPhoto.h"
#include "bench/support/Timing.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TJPEGImage.h"
#include "tools/EnlargedView.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace {

using namespace Timing;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/big.jpg");
    {
        // A photo of the user's own when one is named, else a 24 MP one made here.
        const QImage image
            = app.arguments().size() > 1 ? QImage(app.arguments().at(1)) : SyntheticPhoto::make(0);
        if (image.isNull()) {
            std::printf("the photo cannot be read\n");
            return 1;
        }
        TJPEGImage jpeg;
        jpeg.assign(image);
        jpeg.saveToFile(path);
    }
    const auto drives = PhotoWindow::prepare(dir.path(), folder);
    TForm2 form(*drives);
    if (!PhotoWindow::show(form, folder)) {
        std::printf("the window is not shown\n");
        return 1;
    }
    TFileListBox &list = *form.filtre_rep;

    const QByteArray data = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    std::vector<int> decodes;
    std::vector<double> opens, wholes, bares, zoomsIn, zoomsOut, pans, ownSize, zoomed;
    bool keptWhole = true;
    for (int round = 0; round < 5; ++round) {
        // A fresh selection: the preview decodes its small scale, the view then needs the full size.
        list.setSelected(0, false);
        Q_EMIT list.listChanged();
        list.setItemIndex(0);
        list.setSelected(0, true);
        Q_EMIT list.listChanged();
        // The picture lands once its file has been read in the decode pool.
        while (form.Image1->picture().loading())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        paint(form);
        QApplication::processEvents();
        QElapsedTimer opening;
        opening.start();
        form.Image1DblClick(form.Image1);
        paint(form);
        opens.push_back(double(opening.nsecsElapsed()) / 1e6);
        // The first move of the picture takes the whole one.
        form.ReadAhead1->waitUntilIdle();
        form.enlargedView().box()->setVertPosition(form.enlargedView().box()->vertPosition() + 1);
        paint(form);
        wholes.push_back(double(opening.nsecsElapsed()) / 1e6);
        if (auto *jpeg = dynamic_cast<TJPEGImage *>(form.Image1->picture().graphic()))
            keptWhole = keptWhole && jpeg->decodedRegion() == QRect(0, 0, 6000, 4000);
        bares.push_back(msOf([&] {
            std::vector<unsigned char> fresh;
            BareJpeg::decode(&data, 8, &fresh);
        }));
        ownSize.push_back(msOf([&] { paint(form); }));
        if (auto *jpeg = dynamic_cast<TJPEGImage *>(form.Image1->picture().graphic()))
            decodes.push_back(jpeg->decodeCount() * 10 + jpeg->decodedScale());
        for (int step = 0; step < 4; ++step) {
            zoomsIn.push_back(msOf([&] {
                auto &pane = form.pane1();
                form.enlargedView().zoom(pane, QLatin1Char('+'));
                paint(form);
            }));
        }
        zoomed.push_back(msOf([&] { paint(form); }));
        for (int step = 0; step < 8; ++step) {
            pans.push_back(msOf([&] {
                TScrollBox &box = *form.enlargedView().box();
                box.setHorzPosition(box.horzPosition() + 37);
                box.setVertPosition(box.vertPosition() + 23);
                paint(form);
            }));
        }
        for (int step = 0; step < 4; ++step) {
            zoomsOut.push_back(msOf([&] {
                auto &pane = form.pane1();
                form.enlargedView().zoom(pane, QLatin1Char('-'));
                paint(form);
            }));
        }
        form.ScrollBox1Click();
        QApplication::processEvents();
    }
    const double open = median(opens), whole = median(wholes), bare = median(bares);
    std::printf("24 MP photo %dx%d, window 1024 x 768 (medians of 5 rounds)\n",
        form.Image1->picture().width(), form.Image1->picture().height());
    std::printf("open the view: first paint %.1f ms, the whole picture kept and drawn %.1f ms%s; bare full "
                "decode %.1f ms: %.2fx and %.2fx (target <= 1.2x)\n",
        open, whole, keptWhole ? "" : " (NOT KEPT WHOLE)", bare, open / bare, whole / bare);
    std::printf("zoom step '+' with repaint %.2f ms, '-' %.2f ms (target < 16 ms)\n", median(zoomsIn),
        median(zoomsOut));
    std::printf("the picture's own decodes per selection (the preview's scale, then the part that shows; the "
                "whole comes from the worker): %d, kept at scale %d/8\n",
        decodes.empty() ? -1 : decodes.back() / 10, decodes.empty() ? -1 : decodes.back() % 10);
    std::printf("pan step with repaint %.2f ms (target < 16 ms)\n", median(pans));
    std::printf("repaint at own size %.2f ms, zoomed 1.2x %.2f ms\n", median(ownSize), median(zoomed));
    return 0;
}
