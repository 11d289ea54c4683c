// A window printed a tile at a time: the tiles put together are the window as grabbed whole, they
// meet on the paper without a gap or an overlap at the printer's resolution, the PDF printer's
// paper shows the window, a JPEG photo's tiles decode nothing on the window's thread, and a job
// stopped after its first tile leaves no file.

#include "platform/controls/TImage.h"
#include "platform/graphics/DeferredDecodes.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TJPEGImage.h"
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
#include <QThread>
#include <QVBoxLayout>
#include <functional>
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

// A window that paints a JPEG photo at its natural size, as the enlarged view shows one.
class PhotoWindow : public QWidget {
public:
    explicit PhotoWindow(const TJPEGImage &photo)
        : m_photo(photo)
    {
        resize(photo.width(), photo.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_photo.draw(painter, QRectF(rect()), false);
    }

private:
    const TJPEGImage &m_photo;
};

QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return image;
}

// The tiles of `window` put together, each rendered by `render`.
QImage joinedTiles(const FormTiles &tiles, QSize size, const std::function<FormTile(int)> &render)
{
    QImage joined(size, QImage::Format_RGB32);
    joined.fill(Qt::black);
    QPainter canvas(&joined);
    for (int i = 0; i < tiles.count(); ++i)
        FormTiles::draw(canvas, render(i));
    return joined;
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

    // Each tile rendered first with the photo's decodes noted, not made; the parts decoded on another
    // thread and handed over, the second render draws the tile a decode in place draws.
    void aPhotosTilesDecodeOffTheWindowsThread()
    {
        const QByteArray bytes = JpegCodec::encode(gradient(QSize(600, 400)), 90);
        TJPEGImage photo;
        photo.loadFromBytes(bytes);
        PhotoWindow shown(photo);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        const FormTiles tiles(shown, shown.logicalDpiX(), 128);
        // From the photo as newly read each time: what its paint on the screen kept is not there.
        photo.loadFromBytes(bytes);
        const QImage inPlace = joinedTiles(tiles, shown.size(), [&](int i) { return tiles.render(i); });
        photo.loadFromBytes(bytes);
        int noted = 0;
        const QImage deferred = joinedTiles(tiles, shown.size(), [&](int i) {
            DeferredDecodes parts;
            const int decodes = photo.decodeCount();
            {
                const DeferredDecodes::Noting noting(parts, {&photo});
                tiles.render(i);
            }
            [&] { QCOMPARE(photo.decodeCount(), decodes); }();
            noted += parts.isEmpty() ? 0 : 1;
            std::unique_ptr<QThread> elsewhere(QThread::create([&parts] { parts.decode(); }));
            elsewhere->start();
            elsewhere->wait();
            parts.handOver();
            const FormTile tile = tiles.render(i);
            [&] { QCOMPARE(photo.decodeCount(), decodes + (parts.isEmpty() ? 0 : 1)); }();
            return tile;
        });
        QVERIFY(noted > 0);
        QCOMPARE(deferred, inPlace);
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

    // A JPEG photo that a picture control of the window shows is not decoded by the window's
    // rendering of a tile: the first render only notes what it lacks, and the photo has its
    // pixels once they are handed over, decoded where the print's work runs.
    void windowsJpegPicturesDecodeWhereThePrintRuns()
    {
        TestDir dir;
        Printers printers(QStringList {}, true);
        printers.setPdfOutputFile(dir.path(QStringLiteral("out.pdf")));
        QWidget shown;
        auto *image = new TImage(&shown);
        auto photo = std::make_unique<TJPEGImage>();
        photo->loadFromBytes(JpegCodec::encode(gradient(QSize(320, 200)), 90));
        const TJPEGImage *held = photo.get();
        image->picture().setGraphic(std::move(photo));
        image->setGeometry(0, 0, 320, 200);
        shown.resize(320, 200);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // Read again, as a selection would: what its paint on the screen kept is not there.
        auto fresh = std::make_unique<TJPEGImage>();
        fresh->loadFromBytes(JpegCodec::encode(gradient(QSize(320, 200)), 90));
        held = fresh.get();
        image->picture().setGraphic(std::move(fresh));

        // Records, for each call on the window's thread, whether the photo held pixels after it.
        class Watching final : public JobProgress {
        public:
            explicit Watching(const TJPEGImage *&photo)
                : m_photo(photo)
            { }
            void beginFile(int, const QString &) override { }
            void bytesDone(qint64, qint64) override { }
            bool cancelled() const override { return false; }
            void onWindowThread(const std::function<void()> &call) override
            {
                call();
                held << !m_photo->decodedRegion().isEmpty();
            }
            QList<bool> held;

        private:
            const TJPEGImage *&m_photo;
        };
        Watching progress(held);
        FormPrinting::printClientArea(shown, printers, progress);
        // The title, the tiles' set-up, then the first tile's first render: nothing decoded yet.
        QVERIFY(progress.held.size() >= 4);
        QVERIFY(!progress.held.at(2));
        QVERIFY(progress.held.last());
    }
};

BRINDLEWICK_TEST_MAIN(TestFormTiles)
#include "tst_formtiles.moc"
