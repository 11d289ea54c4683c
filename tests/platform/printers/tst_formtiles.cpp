// A window printed a tile at a time: the tiles put together are the window as grabbed whole, they
// meet on the paper without a gap or an overlap at the printer's resolution, the PDF printer's
// paper shows the window, and a job stopped after its first tile leaves no file.

#include "platform/jobs/JobProgress.h"
#include "platform/printers/FormPrinting.h"
#include "platform/printers/FormTiles.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/PdfPages.h"
#include "tests/support/StopAfterFirstStep.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

using namespace TestFiles;

// A window of flat colours and text, laid out by its layout.
std::unique_ptr<QWidget> window(QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    for (const char *colour : {"#c02030", "#20a040", "#2040c0"}) {
        auto *label = new QLabel(QStringLiteral("Brindlewick ") + QLatin1String(colour));
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: %1; color: white").arg(QLatin1String(colour)));
        layout->addWidget(label);
    }
    window->resize(size);
    window->show();
    return window;
}

} // namespace

class TestFormTiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tilesMakeTheWholeWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("side");
        QTest::newRow("tiles that fit") << QSize(640, 480) << 160;
        QTest::newRow("ragged edges") << QSize(701, 437) << 128;
        QTest::newRow("one tile") << QSize(300, 200) << 1024;
    }
    void tilesMakeTheWholeWindow()
    {
        QFETCH(QSize, size);
        QFETCH(int, side);
        const auto shown = window(size);
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        // At the window's own resolution a tile's place on paper is its place in the window.
        const FormTiles tiles(*shown, shown->logicalDpiX(), side);
        QCOMPARE(tiles.printedSize(), size);
        QImage joined(size, QImage::Format_RGB32);
        joined.fill(Qt::black);
        QPainter canvas(&joined);
        for (int i = 0; i < tiles.count(); ++i) {
            const FormTile tile = tiles.render(i);
            QVERIFY(tile.image.width() <= side && tile.image.height() <= side);
            FormTiles::draw(canvas, tile);
        }
        canvas.end();
        QCOMPARE(joined, shown->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // At 1200 dpi the window's pixels are 12.5 printer pixels: the rounding of each tile's edges
    // must be the whole print's.
    void tilesMeetOnThePaper()
    {
        const auto shown = window(QSize(701, 437));
        const FormTiles tiles(*shown, 1200, 100);
        QRegion covered;
        qint64 area = 0;
        for (int i = 0; i < tiles.count(); ++i) {
            const QRect onPaper = tiles.render(i).onPaper;
            area += qint64(onPaper.width()) * onPaper.height();
            covered += onPaper;
        }
        QCOMPARE(covered, QRegion(QRect(QPoint(0, 0), tiles.printedSize())));
        QCOMPARE(area, qint64(tiles.printedSize().width()) * tiles.printedSize().height());
    }

    // Read back at 1200 dpi, the tiles' paper is the paper of the window grabbed whole and drawn at
    // once, as it was printed before.
    void thePaperIsTheWholeWindowsPaper()
    {
        TestDir dir;
        Printers printers(QStringList {}, true);
        const auto shown = window(QSize(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QString tiled = dir.path(QStringLiteral("tiled.pdf"));
        printers.setPdfOutputFile(tiled);
        FormPrinting::printClientArea(*shown, printers);

        const QString whole = dir.path(QStringLiteral("whole.pdf"));
        printers.setPdfOutputFile(whole);
        const QSize size(
            qRound(300 * 1200.0 / shown->logicalDpiX()), qRound(200 * 1200.0 / shown->logicalDpiY()));
        printers.beginDoc();
        printers.canvas().drawImage(QRect(QPoint(0, 0), size), shown->grab().toImage());
        printers.endDoc();

        const QImage tiledPaper = PdfPages::render(tiled, 1200, QRect(QPoint(0, 0), size));
        const QImage wholePaper = PdfPages::render(whole, 1200, QRect(QPoint(0, 0), size));
        QVERIFY(!tiledPaper.isNull() && !wholePaper.isNull());
        QCOMPARE(PdfPages::markedBox(tiledPaper), PdfPages::markedBox(wholePaper));
        const double similarity = psnr(tiledPaper, wholePaper);
        QVERIFY2(similarity > 40, qPrintable(QString::number(similarity)));
    }

    void stoppedAfterTheFirstTileLeavesNoFile()
    {
        TestDir dir;
        Printers printers(QStringList {}, true);
        printers.setPdfOutputFile(dir.path(QStringLiteral("out.pdf")));
        const auto shown = window(QSize(2500, 300));
        StopAfterFirstStep progress;
        QVERIFY(errorFrom<EAbort>([&] { FormPrinting::printClientArea(*shown, printers, progress); }));
        QCOMPARE(progress.reports(), 1);
        QVERIFY(!printers.printing());
        QCOMPARE(filesIn(dir.path()), QStringList {});
    }
};

BRINDLEWICK_TEST_MAIN(TestFormTiles)
#include "tst_formtiles.moc"
