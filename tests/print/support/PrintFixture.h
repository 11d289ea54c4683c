#pragma once

// The main window with its preview window, over two test drives, and a printer
// service of the test's own (no queue unless asked, never the system's) whose PDF
// printer is on a page whose printable area is 800 x 1000 device pixels, writing
// into the test's folder. (Paper sizes are whole points, so at 1200 dots per inch
// a side is a multiple of 50 / 3 pixels: 1000 is the nearest to 990 that is exact.)

#include "app/TForm2.h"
#include "platform/controls/TImage.h"
#include "platform/printers/Printers.h"
#include "print/Preview.h"
#include "tests/support/TwoDrives.h"

#include <QFile>
#include <QPageSize>
#include <memory>

struct PrintFixture {
    TwoDrives drives;
    Printers printers;
    std::unique_ptr<TForm2> form;
    TPreviewForm *preview = nullptr;
    QString pdf = drives.dir.path(QStringLiteral("printed.pdf"));

    // 800 x 1000 pixels at the PDF printer's 1200 dots per inch: 48 x 60 points.
    static QPageSize smallPage()
    {
        return QPageSize(QSize(48, 60), QStringLiteral("Test page"), QPageSize::ExactMatch);
    }

    // `queues` and the PDF printer when `withPdfPrinter`; the first printer is current, on the small
    // page when it is the PDF printer.
    explicit PrintFixture(const QStringList &queues = {}, bool withPdfPrinter = true)
        : printers(queues, withPdfPrinter)
    {
        if (withPdfPrinter && queues.isEmpty())
            printers.setCurrent({0, {smallPage(), QPageLayout::Portrait}});
        printers.setPdfOutputFile(pdf);
        form = std::make_unique<TForm2>(printers, drives.table);
        preview = &form->previewForm();
    }

    // A picture of one colour in pane `pane`'s image, marked for the preview.
    QString showPicture(int pane, const QString &name, const QImage &image)
    {
        const QString path = drives.dir.makeImage(name, image);
        TImage *target = pane == 1 ? form->Image1 : form->Image2;
        target->picture().loadFromFile(path);
        form->Image1->Tag = pane == 1 ? 1 : 0;
        form->Image2->Tag = pane == 2 ? 1 : 0;
        return path;
    }

    static QImage solid(int width, int height, QColor colour = Qt::black)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};
