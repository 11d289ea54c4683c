// The print preview's "+" and "-" steps on a 24-megapixel picture, against
// drawing the page straight from the full picture at each step, in the same run.
// The page is that of the PDF printer (A4 at 1200 dots per inch, 1984 x 2806
// page pixels).
//
// Then the pane's preview of a 12-megapixel photo of each kind decoded whole (HEIC, AVIF, WebP,
// PNG, TIFF, JPEG XL), from the selection to the window painted with its pixels, against the
// library's own fastest decode that yields the size shown (a HEIC's thumbnail, the whole
// picture for the others) and its whole decode, from bytes in memory, in the same run. A TIFF
// as scanners and photo programs write it, with reduced copies of its page (halvings, as
// SubIFDs), has a row of its own: its fastest decode is its smallest copy that covers the frame.
//
// Usage: bench_preview [steps [kinds]]; `kinds` (such as "tif,webp") makes and measures only
// the photos of those extensions.

#include "app/TForm2.h"
#include "bench/support/KindPhotos.h"
#include "bench/support/PhotoWindow.h"
#include "bench/support/Timing.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/DecodePool.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/THeifImage.h"
#include "platform/graphics/TJxlImage.h"
#include "platform/graphics/TRasterImage.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Drives.h"
#include "print/Preview.h"
#include "tests/support/TiffFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double mean = 0;
    double worst = 0;
};

template<class Step> Figures measure(int steps, Step step)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < steps; ++i) {
        timer.start();
        step(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    Figures figures;
    for (double t : times)
        figures.mean += t / times.size();
    figures.worst = *std::max_element(times.begin(), times.end());
    return figures;
}

// The library's decode of `bytes`, whole or at the size `shownFor` gives where it has a way to.
DecodedPicture libraryDecode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor)
{
    const PictureKinds::Kind kind = PictureKinds::sniff(bytes.left(PictureKinds::HeadBytes));
    switch (kind) {
    case PictureKinds::Kind::Heif: return THeifImage::decode(bytes, shownFor);
    case PictureKinds::Kind::JpegXl: return TJxlImage::decode(bytes);
    default: return TRasterImage::decode(bytes, kind, shownFor);
    }
}

// The preview of each kind in the pane's frame of the real main window.
// The photos of the extensions `only` names (all the kinds when empty), and the TIFF with
// reduced copies when TIFF is among them.
QStringList makePhotos(const QString &folder, const QStringList &only)
{
    QStringList names;
    const QImage photo = SyntheticPhoto::make(5, QSize(4000, 3000));
    if (only.isEmpty()) {
        names = KindPhotos::make(folder);
    } else {
        // Written as KindPhotos writes them, without the encoders of the kinds left out.
        for (const QString &kind : only) {
            const QString name = QStringLiteral("photo.") + kind;
            if (photo.save(QDir(folder).filePath(name), kind.toUpper().toLatin1().constData(), 90))
                names << name;
        }
    }
    if (only.isEmpty() || only.contains(QStringLiteral("tif"))) {
        TiffFiles::Options options;
        options.reducedCopies = 4;
        if (TiffFiles::write(QDir(folder).filePath(QStringLiteral("levels.tif")), photo, options))
            names << QStringLiteral("levels.tif");
    }
    return names;
}

void previewKinds(const QString &runFolder, const QStringList &only)
{
    const QString folder = runFolder + QStringLiteral("/kinds");
    QDir().mkpath(folder);
    const QStringList names = makePhotos(folder, only);
    const auto drives = PhotoWindow::prepare(runFolder, folder);
    TForm2 form(*drives);
    if (!PhotoWindow::show(form, folder)) {
        std::printf("the window is not on screen\n");
        return;
    }
    TFileListBox &list = *form.filtre_rep;
    const PictureReadAhead::ScaleRule frameRule = form.pane1().shownScale();
    const QSize shownSize = JpegCodec::scaledSize(QSize(4000, 3000), frameRule(QSize(4000, 3000)));
    std::printf("\n12 MP photo of each kind, pane's frame, shown from %dx%d pixels (median of 3):\n",
        shownSize.width(), shownSize.height());
    std::printf("%-6s %12s %12s %8s %12s %8s  %s\n", "kind", "preview ms", "shown-size ms", "ratio",
        "whole ms", "ratio", "held");
    for (const QString &name : names) {
        std::vector<double> previews, shownDecodes, wholeDecodes;
        QSize held;
        for (int run = 0; run < 3; ++run) {
            // Another entry first, so that the photo's selection is a fresh one.
            form.ReadAhead1->stop();
            for (int i = 0; i < list.count(); ++i)
                list.setSelected(i, false);
            form.Image1->picture().clear();
            QApplication::processEvents();
            int item = -1;
            for (int i = 0; i < list.count(); ++i)
                if (list.item(i) == name)
                    item = i;
            QElapsedTimer clock;
            clock.start();
            list.setItemIndex(item);
            list.setSelected(item, true);
            Q_EMIT list.listChanged();
            const auto arrived = [&] {
                const auto *decoded = qobject_cast<const TDecodedImage *>(form.Image1->picture().graphic());
                return decoded && !decoded->pending();
            };
            while (!arrived() && clock.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            Timing::paint(form);
            previews.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (const auto *decoded = qobject_cast<const TDecodedImage *>(form.Image1->picture().graphic()))
                held = decoded->heldSize();

            QFile file(QDir(folder).filePath(name));
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const PictureReadAhead::ScaleRule rule = form.pane1().shownScale();
            const auto shownFor
                = [&](QSize natural) { return JpegCodec::scaledSize(natural, rule(natural)); };
            shownDecodes.push_back(Timing::msOf([&] { libraryDecode(bytes, shownFor); }));
            wholeDecodes.push_back(Timing::msOf([&] { libraryDecode(bytes, {}); }));
        }
        const double preview = Timing::median(previews), shown = Timing::median(shownDecodes),
                     whole = Timing::median(wholeDecodes);
        const QString row
            = name.startsWith(QLatin1String("levels")) ? QStringLiteral("tif+r") : QFileInfo(name).suffix();
        std::printf("%-6s %12.1f %12.1f %8.2f %12.1f %8.2f  %dx%d\n", qPrintable(row), preview, shown,
            preview / shown, whole, preview / whole, held.width(), held.height());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    const int steps = argc > 1 ? std::max(2, atoi(argv[1])) : 40;

    Printers printers(QStringList {}, true);
    printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});

    QImage picture(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x ^ y) & 255);
    }
    const QString path = home.filePath(QStringLiteral("big.bmp"));
    picture.save(path, "BMP");

    TForm2 form(printers);
    TPreviewForm preview(printers, *form.Decodes, form.pane1(), form.pane2(), form);
    form.Image1->picture().loadFromFile(path);
    form.Image1->Tag = 1;
    preview.Scale = 1;
    QElapsedTimer prepare;
    prepare.start();
    preview.PreparePreview();
    const double prepareMs = prepare.nsecsElapsed() / 1e6;

    // Up from 1 by "+", then back down by "-": the scales a user goes through.
    const Figures program = measure(steps, [&](int i) {
        if (i < steps / 2)
            preview.ScalePlusButtonClick();
        else
            preview.ScaleMinusButtonClick();
    });

    // The same scales, each page drawn from the full picture.
    const QImage full = form.Image1->picture().graphic()->toImage();
    QImage page(preview.Image1->image().size(), QImage::Format_RGB32);
    double scale = 1;
    const Figures baseline = measure(steps, [&](int i) {
        scale = i < steps / 2 ? scale * 1.05 : scale / 1.05;
        QPainter painter(&page);
        painter.fillRect(page.rect(), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(TPreviewForm::pictureRect(full.width(), full.height(), scale, 5), full);
    });

    std::printf("page %dx%d, picture %dx%d, %d steps\n", page.width(), page.height(), full.width(),
        full.height(), steps);
    std::printf("PreparePreview (makes the reduced copy): %.1f ms\n", prepareMs);
    std::printf("preview step, reduced copy:   mean %.2f ms, worst %.2f ms\n", program.mean, program.worst);
    std::printf("baseline, full picture:       mean %.2f ms, worst %.2f ms\n", baseline.mean, baseline.worst);

    previewKinds(home.path(),
        argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                 : QStringList());
    return 0;
}
