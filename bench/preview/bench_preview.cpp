// The print preview's "+" and "-" steps on a 24-megapixel picture, against
// drawing the page straight from the full picture at each step, in the same run.
// The page is that of the PDF printer (A4 at 1200 dots per inch, 1984 x 2806
// page pixels).
//
// Usage: bench_preview [steps]

#include "app/TForm2.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/TBitmap.h"
#include "platform/printers/Printers.h"
#include "print/Preview.h"

#include <QApplication>
#include <QElapsedTimer>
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
    TPreviewForm preview(printers, *form.Image1, *form.Image2, form);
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
    return 0;
}
