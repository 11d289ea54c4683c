// A picture drawn on the page in bands: the page holds what drawing the picture whole on it gives,
// on an image exactly and on the PDF printer's paper as pdftoppm reads it back; a job stopped after
// its first band is dropped and leaves no file.

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TPicture.h"
#include "platform/jobs/JobProgress.h"
#include "platform/printers/PicturePrinting.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/PdfPages.h"
#include "tests/support/StopAfterFirstStep.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QPainter>
#include <QTest>
#include <QtEndian>

namespace {

using namespace TestFiles;

// The picture drawn whole on a white page, smoothed, kept within the printable area.
QImage drawnWhole(const TGraphic &graphic, QSize page, const QRect &target, const QRect &printable)
{
    QImage expected(page, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QImage picture(page, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    graphic.draw(painter, QRectF(target), false);
    painter.end();
    QPainter(&expected).drawImage(printable, picture, printable);
    return expected;
}

// A JPEG of 64 x 64 pixels whose frame header claims `claimed`: the decoder fills the rest grey.
QByteArray jpegClaiming(QSize claimed)
{
    QByteArray data = JpegCodec::encode(TestDir::pattern(64, 64));
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(claimed.height()), data.data() + frame + 5);
    qToBigEndian(quint16(claimed.width()), data.data() + frame + 7);
    return data;
}

} // namespace

class TestPicturePrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Bands of 7 rows, the picture enlarged, reduced, and partly off the printable area.
    void bandsGiveTheWholeDrawing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("target");
        QTest::newRow("bitmap enlarged") << "photo.bmp" << QRect(13, 21, 231, 123);
        QTest::newRow("bitmap reduced") << "photo.bmp" << QRect(40, 30, 46, 25);
        QTest::newRow("bitmap off the paper") << "photo.bmp" << QRect(-30, 250, 300, 200);
        QTest::newRow("JPEG enlarged") << "photo.jpg" << QRect(13, 21, 231, 123);
        QTest::newRow("JPEG reduced") << "photo.jpg" << QRect(40, 30, 31, 16);
    }
    void bandsGiveTheWholeDrawing()
    {
        QFETCH(QString, name);
        QFETCH(QRect, target);
        TestDir dir;
        PictureWriter::save(TestDir::pattern(77, 41), dir.path(name));
        TPicture picture;
        picture.loadFromFile(dir.path(name));
        const QSize page(320, 400);
        const QRect printable(0, 0, 300, 380);
        const QImage expected = drawnWhole(*picture.graphic(), page, target, printable);

        QImage printed(page, QImage::Format_RGB32);
        printed.fill(Qt::white);
        QPainter canvas(&printed);
        NoProgress progress;
        PicturePrinting::drawInBands(canvas,
            PictureDrawing::of(*picture.graphic(), QRectF(target), false, true), printable, progress, 7);
        canvas.end();
        QCOMPARE(printed, expected);
    }

    // On the PDF printer's paper, read back at its own resolution.
    void thePaperShowsThePicture()
    {
        TestDir dir;
        const QImage photo = TestDir::pattern(400, 300);
        Printers printers(QStringList {}, true);
        printers.setPdfOutputFile(dir.path(QStringLiteral("out.pdf")));
        const QRect target(100, 150, 800, 600);
        const QRect printable(0, 0, printers.pageWidth(), printers.pageHeight());
        printers.beginDoc();
        NoProgress progress;
        PicturePrinting::drawInBands(printers.canvas(),
            PictureDrawing::of(TBitmap(photo), QRectF(target), false, true), printable, progress, 50);
        printers.endDoc();

        const QImage paper = PdfPages::render(dir.path(QStringLiteral("out.pdf")), 1200, target);
        QVERIFY(!paper.isNull());
        const QImage expected = photo.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(psnr(paper.convertToFormat(QImage::Format_RGB32), expected) > 30,
            qPrintable(QString::number(psnr(paper, expected))));
    }

    // A few hundred bytes claiming 30000 x 30000 pixels (3.6 GB decoded, within the budget of a
    // large machine) cost the rows of one band, not the picture: the page is what the picture
    // control draws of it, which decodes only what shows too.
    void aHugeClaimCostsItsBandsOnly()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("claim.jpg"), jpegClaiming(QSize(30000, 30000)));
        TPicture picture;
        picture.loadFromFile(path);
        const QSize page(600, 400);
        const QRect target(0, 0, 30000, 30000);
        const QRect printable(QPoint(0, 0), page);
        const QImage expected = drawnWhole(*picture.graphic(), page, target, printable);
        QImage printed(page, QImage::Format_RGB32);
        printed.fill(Qt::white);
        const auto outcome = MemoryLimit::run(qint64(64) << 20, [&] {
            QPainter canvas(&printed);
            NoProgress progress;
            PicturePrinting::drawInBands(canvas,
                PictureDrawing::of(*picture.graphic(), QRectF(target), false, true), printable, progress, 50);
            return true;
        });
        QCOMPARE(outcome, MemoryLimit::Passed);
        QVERIFY2(psnr(printed, expected) > 40, qPrintable(QString::number(psnr(printed, expected))));
    }

    void stoppedAfterTheFirstBandLeavesNoFile()
    {
        TestDir dir;
        Printers printers(QStringList {}, true);
        printers.setPdfOutputFile(dir.path(QStringLiteral("out.pdf")));
        const QRect printable(0, 0, printers.pageWidth(), printers.pageHeight());
        StopAfterFirstStep progress;
        printers.beginDoc();
        QVERIFY(errorFrom<EAbort>([&] {
            PicturePrinting::drawInBands(printers.canvas(),
                PictureDrawing::of(TBitmap(TestDir::pattern(400, 300)), QRectF(0, 0, 800, 600), false, true),
                printable, progress, 50);
        }));
        printers.abort();
        QCOMPARE(progress.reports(), 1);
        QCOMPARE(filesIn(dir.path()), QStringList {});
    }
};

BRINDLEWICK_TEST_MAIN(TestPicturePrinting)
#include "tst_pictureprinting.moc"
