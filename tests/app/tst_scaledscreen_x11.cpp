// The real window on a scaled screen (125 %, 150 %, 200 %), seen on a private X server the
// way a user sees it: ctest runs this suite once per factor, with QT_SCALE_FACTOR in its
// environment, since the factor is read once when the application starts. The checks read
// the screen itself (the root window, in device pixels): the layout, the pixel art, the
// pictures at device pixels, a drop and a pan made with real input (xdotool).

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/controls/folders/currentfolder.xpm.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TJPEGImage.h"
#include "resources/ProgramPictures.h"
#include "tests/fileops/x11/ShownCursor.h"
#include "tests/support/FileLists.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tools/EnlargedView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

using namespace RealInput;

qreal ratio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

bool integerRatio()
{
    return ratio() == std::floor(ratio());
}

// The whole screen as shown, one pixel per device pixel.
QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The device pixels that `widget` covers on the screen: its edges each rounded to the nearest.
QRect deviceRect(const QWidget &widget)
{
    const QPoint global = widget.mapToGlobal(QPoint(0, 0));
    return {device(global), device(global + QPoint(widget.width(), widget.height())) - QPoint(1, 1)};
}

// Waits until the screen shows `window` as it paints itself: the window manager has framed it
// where it stays, and its last paint has reached the X server (the screen's device pixels match
// the window's own rendering, all but one in ten thousand; a list read again, not yet shown,
// differs in about one in a hundred).
bool shownOnScreen(QWidget &window)
{
    return QTest::qWaitFor(
        [&window] {
            if (window.frameGeometry() == window.geometry())
                return false;
            const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shot = screenShot().copy(deviceRect(window));
            const QSize common = painted.size().boundedTo(shot.size());
            if (common.isEmpty())
                return false;
            qint64 differing = 0;
            for (int y = 0; y < common.height(); ++y)
                for (int x = 0; x < common.width(); ++x)
                    differing += qAbs(qGray(painted.pixel(x, y)) - qGray(shot.pixel(x, y))) > 8;
            return differing * 10000 <= qint64(common.width()) * common.height();
        },
        30000);
}

// A one-pixel checkerboard of black and white: every pixel differs from its four neighbours.
QImage checkerboard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return image;
}

// How much horizontal neighbours differ on average, in grey levels: near 255 for a checkerboard
// shown pixel for pixel, near 0 once it is blurred into grey.
double neighbourContrast(const QImage &shot, const QRect &area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            sum += qAbs(qGray(shot.pixel(x, y)) - qGray(shot.pixel(x + 1, y)));
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// The pixels of `area` that differ from its top-left one, the background, as a bounding box.
QRect drawnPart(const QImage &shot, const QRect &area)
{
    const QRgb background = shot.pixel(area.topLeft());
    QRect drawn;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(x, y) != background)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

// Where `glyph`, each of its pixels a `scale` x `scale` block, stands inside `area` of `shot`,
// matched by its opaque pixels; a null point when it is nowhere.
std::optional<QPoint> crispGlyphAt(const QImage &glyph, int scale, const QImage &shot, const QRect &area)
{
    const QImage source = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int top = area.top(); top + source.height() * scale <= area.bottom() + 1; ++top) {
        for (int left = area.left(); left + source.width() * scale <= area.right() + 1; ++left) {
            bool matches = true;
            for (int y = 0; matches && y < source.height() * scale; ++y) {
                for (int x = 0; matches && x < source.width() * scale; ++x) {
                    const QRgb wanted = source.pixel(x / scale, y / scale);
                    matches = qAlpha(wanted) < 255
                        || (shot.pixel(left + x, top + y) & 0xffffff) == (wanted & 0xffffff);
                }
            }
            if (matches)
                return QPoint(left, top);
        }
    }
    return std::nullopt;
}

// A folder glyph as the folder list draws it: its bottom-left pixel's colour is left out.
QImage folderGlyph(const char *const xpm[])
{
    QImage art = QImage(xpm).convertToFormat(QImage::Format_ARGB32);
    const QRgb leftOut = art.pixel(0, art.height() - 1);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            if (art.pixel(x, y) == leftOut)
                art.setPixel(x, y, qRgba(0, 0, 0, 0));
    return art;
}

struct Window : TestWindow {
    explicit Window(const std::function<void(TwoDrives &)> &files = {})
    {
        drives.dir.makeImage(QStringLiteral("A/a.bmp"), TestDir::pattern(40, 30));
        drives.dir.makeImage(QStringLiteral("A/b.bmp"), TestDir::pattern(30, 40));
        for (const char *name : {"B/v.bmp", "B/w.bmp", "B/x.bmp", "B/y.bmp", "B/z.bmp"})
            drives.dir.makeImage(QLatin1String(name), TestDir::pattern(20, 20));
        if (files)
            files(drives);
        open(Placing::OnDisplay);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(shownOnScreen(*form), "the screen never showed the window as it paints itself");
    }

    void select(TFileListBox &list, const QString &name) const
    {
        FileLists::selectAndReport(list, {name}, name);
    }

    void enlarge(const QString &name) const
    {
        TestWindow::enlarge(name);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(shownOnScreen(*form), "the screen never showed the enlarged view");
    }
};

// The controls a user sees and uses, each a leaf of the layout.
QList<QWidget *> controlsOf(const TForm2 &form)
{
    QList<QWidget *> controls;
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractItemView *>(widget) || qobject_cast<TImage *>(widget);
        if (control && widget->isVisible() && !widget->parentWidget()->inherits("QComboBox"))
            controls << widget;
    }
    return controls;
}

bool contains(const QWidget *outer, const QWidget *inner)
{
    for (const QWidget *up = inner; up; up = up->parentWidget())
        if (up == outer)
            return true;
    return false;
}

} // namespace

class TestScaledScreenX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("runs on the private X server that its main() starts");
        const qreal wanted = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
            : 1.0;
        QCOMPARE(ratio(), wanted);
        // The screen shot is in device pixels.
        QCOMPARE(screenShot().size(), QGuiApplication::primaryScreen()->geometry().size() * ratio());
    }

    // Every control lies inside the window, and no two of them share a device pixel: on the
    // screen each one is drawn where it can be seen and reached.
    void controlsDoNotOverlap()
    {
        Window w;
        const QList<QWidget *> controls = controlsOf(*w.form);
        QVERIFY(controls.size() > 10);
        const QRect window = deviceRect(*w.form);
        for (QWidget *control : controls) {
            const QRect shown = deviceRect(*control);
            QVERIFY2(window.contains(shown), qPrintable(control->objectName()));
            for (QWidget *other : controls) {
                if (other == control || contains(other, control) || contains(control, other))
                    continue;
                QVERIFY2(!shown.intersects(deviceRect(*other)),
                    qPrintable(QStringLiteral("%1 over %2").arg(control->objectName(), other->objectName())));
            }
        }
        // The screen shows the window where Qt puts it: its panes are drawn inside its frame.
        const QImage shot = screenShot();
        const QRect bin = deviceRect(*w.form->Image3);
        QVERIFY(window.contains(bin));
        QVERIFY(drawnPart(shot, bin).isValid());
    }

    // The program's own pixel art: at a whole factor every source pixel is a square block of
    // device pixels (nearest neighbour, no blur); at a fractional one it is drawn inside its
    // control at about its scaled size, neither moved out nor cut.
    void pixelArtIsCrispAndWhole_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QImage>("glyph");
        QTest::newRow("root button") << QStringLiteral("BtnRacine")
                                     << ProgramPictures::rootButtonGlyph().toImage();
        QTest::newRow("parent button")
            << QStringLiteral("BtnPrecRep2") << ProgramPictures::parentButtonGlyph().toImage();
        QTest::newRow("bin") << QStringLiteral("Image3") << ProgramPictures::bin().toImage();
        QTest::newRow("folder list") << QStringLiteral("repert_list") << folderGlyph(currentfolder_xpm);
        // The list's own glyph, read from its entries below.
        QTest::newRow("file list") << QStringLiteral("filtre_rep") << QImage();
    }

    void pixelArtIsCrispAndWhole()
    {
        QFETCH(QString, control);
        QFETCH(QImage, glyph);
        Window w;
        auto *widget = w.form->findChild<QWidget *>(control);
        QVERIFY(widget);
        if (glyph.isNull()) {
            const QAbstractItemModel &entries = *w.form->filtre_rep->model();
            const auto icon = entries.data(entries.index(0, 0), Qt::DecorationRole).value<QIcon>();
            glyph = icon.pixmap(QSize(16, 16), 1.0).toImage();
        }
        const QImage shot = screenShot();
        const QRect area = deviceRect(*widget);
        if (integerRatio()) {
            QVERIFY2(crispGlyphAt(glyph, int(ratio()), shot, area),
                qPrintable(QStringLiteral("no crisp glyph in %1").arg(control)));
            return;
        }
        const QRect drawn = drawnPart(shot, area.adjusted(1, 1, -1, -1));
        QVERIFY(drawn.isValid());
        QVERIFY(area.contains(drawn));
        // The art's own drawing, its transparent margin left out, at the screen's scale.
        QImage art = glyph.convertToFormat(QImage::Format_ARGB32);
        QRect opaque;
        for (int y = 0; y < art.height(); ++y)
            for (int x = 0; x < art.width(); ++x)
                if (qAlpha(art.pixel(x, y)) == 255)
                    opaque |= QRect(x, y, 1, 1);
        const QSize scaled = opaque.size() * ratio();
        QVERIFY2(drawn.width() >= scaled.width() * 3 / 4 && drawn.height() >= scaled.height() * 3 / 4,
            qPrintable(QStringLiteral("%1 x %2 drawn of %3 x %4")
                           .arg(drawn.width())
                           .arg(drawn.height())
                           .arg(scaled.width())
                           .arg(scaled.height())));
    }

    // At a whole factor, the enlarged view at the picture's own size shows every pixel of a
    // 2000 x 1500 one-pixel checkerboard as a square block of device pixels, unblurred: a bitmap
    // exactly, a JPEG photo (drawn part by part as the window shows it) within its coding's error.
    void enlargedViewShowsEveryPixel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("bitmap") << QStringLiteral("board.bmp") << 0;
        QTest::newRow("JPEG photo") << QStringLiteral("board.jpg") << 48;
    }

    void enlargedViewShowsEveryPixel()
    {
        QFETCH(QString, name);
        QFETCH(int, tolerance);
        if (!integerRatio())
            QSKIP("a source pixel covers a fractional number of device pixels");
        const QImage board = checkerboard({2000, 1500});
        Window w([&board](TwoDrives &drives) {
            drives.dir.makeImage(QStringLiteral("A/board.bmp"), board);
            drives.dir.makeFile(QStringLiteral("A/board.jpg"), JpegCodec::encode(board, 100));
        });
        w.enlarge(name);
        QCOMPARE(w.form->Image1->size(), QSize(2000, 1500));
        const QImage shot = screenShot();
        const int scale = int(ratio());
        const QRect image = deviceRect(*w.form->Image1);
        const QRect seen = image
            & deviceRect(*w.form->enlargedView().box()).adjusted(0, 40 * scale, -40 * scale, -40 * scale);
        QVERIFY(seen.width() > 400 && seen.height() > 300);
        int wrong = 0;
        for (int y = seen.top(); y <= seen.bottom(); ++y) {
            for (int x = seen.left(); x <= seen.right(); ++x) {
                const QRgb wanted = board.pixel((x - image.left()) / scale, (y - image.top()) / scale);
                wrong += qAbs(qGray(shot.pixel(x, y)) - qGray(wanted)) > tolerance;
            }
        }
        QCOMPARE(wrong, 0);
    }

    // A JPEG photo of fine detail in the preview, as large as the preview's device pixels: it is
    // decoded whole at its full size, which the device pixels need (its logical size would take a
    // smaller scale), and at a whole factor the screen shows the detail; a decode at the preview's
    // logical size would leave grey.
    void previewDecodesForDevicePixels()
    {
        Window w([](TwoDrives &drives) {
            drives.dir.makeFile(
                QStringLiteral("A/board.jpg"), JpegCodec::encode(checkerboard({1600, 1600}), 100));
        });
        // The preview's size is known once a picture larger than it fills it.
        w.select(*w.form->filtre_rep, QStringLiteral("board.jpg"));
        const QSize shownSize = (QSizeF(w.form->Image1->size()) * ratio()).toSize();
        w.drives.dir.makeFile(QStringLiteral("A/fit.jpg"), JpegCodec::encode(checkerboard(shownSize), 100));
        w.form->filtre_rep->update();
        w.select(*w.form->filtre_rep, QStringLiteral("fit.jpg"));
        const auto *photo = qobject_cast<const TJPEGImage *>(w.form->Image1->picture().graphic());
        QVERIFY(photo);
        QTRY_COMPARE(photo->decodedScale(), 8);
        QCOMPARE(photo->decodedRegion(), QRect(QPoint(0, 0), shownSize));
        // The decode above is what a fractional factor can check: there a picture's pixel covers
        // a fractional number of device pixels, and the screen shows it resampled.
        if (!integerRatio())
            QSKIP("decoded for the device pixels; their sharpness on screen needs a whole factor");
        QVERIFY2(shownOnScreen(*w.form), "the screen never showed the preview");
        const QRect area = deviceRect(*w.form->Image1).adjusted(8, 8, -8, -8);
        const double contrast = neighbourContrast(screenShot(), area);
        QVERIFY2(contrast > 120, qPrintable(QString::number(contrast)));
    }

    // A drag from pane 1's list with real input, let go over a row of pane 2's list: the file
    // pressed on is the one copied, and the drop takes place on the row under the pointer.
    void dropLandsOnTheRowUnderThePointer()
    {
        Window w;
        TForm2 &form = *w.form;
        TFileListBox &target = *form.filtre_rep2;
        int droppedOnRow = -1;
        struct DropRow : QObject {
            TFileListBox *list;
            int *row;
            DropRow(TFileListBox *l, int *r)
                : list(l)
                , row(r)
            { }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Drop)
                    *row = list->indexAt(static_cast<QDropEvent *>(event)->position().toPoint()).row();
                return false;
            }
        } dropRow(&target, &droppedOnRow);
        target.viewport()->installEventFilter(&dropRow);

        const QPoint from = rowCentre(*form.filtre_rep, QStringLiteral("b.bmp"));
        const QPoint to = rowCentre(target, QStringLiteral("y.bmp"));
        QStringList steps = moveTo(from);
        steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
              << QStringLiteral("0.2");
        for (int i = 1; i <= 6; ++i)
            steps << moveTo(from + (to - from) * i / 6);
        steps << moveTo(to) << QStringLiteral("mouseup") << QStringLiteral("1");
        Input input(steps);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.drives.onB(QStringLiteral("b.bmp"))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        QVERIFY(!QFile::exists(w.drives.onB(QStringLiteral("a.bmp"))));
        QCOMPARE(droppedOnRow, 3); // v, w, x, y
    }

    // The real wheel over the picture in the view (buttons 4 and 5 of the X server): it reaches the
    // view through the picture, scrolls by the bars' own wheel step, and with Ctrl zooms one step.
    void wheelOverThePicture_data()
    {
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("scrolledSteps");
        QTest::addColumn<int>("zoomSteps");
        QTest::newRow("down") << QString() << QStringLiteral("5") << QPoint(0, 1) << 0;
        QTest::newRow("Shift down") << QStringLiteral("shift") << QStringLiteral("5") << QPoint(1, 0) << 0;
        QTest::newRow("Ctrl up") << QStringLiteral("ctrl") << QStringLiteral("4") << QPoint() << 1;
    }

    void wheelOverThePicture()
    {
        QFETCH(QString, modifier);
        QFETCH(QString, button);
        QFETCH(QPoint, scrolledSteps);
        QFETCH(int, zoomSteps);
        Window w([](TwoDrives &drives) {
            drives.dir.makeImage(QStringLiteral("A/board.bmp"), checkerboard({2000, 1500}));
        });
        w.enlarge(QStringLiteral("board.bmp"));
        TScrollBox &view = *w.form->enlargedView().box();
        QStringList steps = moveTo(w.form->Image1->mapToGlobal(QPoint(300, 200)));
        if (!modifier.isEmpty())
            steps << QStringLiteral("keydown") << modifier;
        steps << QStringLiteral("click") << button;
        if (!modifier.isEmpty())
            steps << QStringLiteral("keyup") << modifier;
        const QSize before = w.form->Image1->size();
        Input wheel(steps);
        QTRY_VERIFY_WITH_TIMEOUT(wheel.finished(), 15000);
        const int lines = QApplication::wheelScrollLines();
        QTRY_COMPARE(view.horzPosition(), scrolledSteps.x() * lines * view.horzScrollBar()->singleStep());
        QTRY_COMPARE(view.vertPosition(), scrolledSteps.y() * lines * view.vertScrollBar()->singleStep());
        const QSize zoomed = zoomSteps
            ? QSize(EnlargedView::zoomedIn(before.width()), EnlargedView::zoomedIn(before.height()))
            : before;
        QTRY_COMPARE(w.form->Image1->size(), zoomed);
    }

    // A real drag of 80 logical pixels, in four steps of 20, over a picture larger than the window
    // pans it exactly as at 100 %: each step by half the pointer's travel over the picture, which
    // itself moves on under the pointer (10, then 5, 7 and 6: 28 logical pixels). The hand shows
    // meanwhile, its hot spot at its top-left corner and its size at the screen's scale.
    void panFollowsThePointer()
    {
        const QImage board = checkerboard({2000, 1500});
        Window w([&board](TwoDrives &drives) { drives.dir.makeImage(QStringLiteral("A/board.bmp"), board); });
        w.enlarge(QStringLiteral("board.bmp"));
        TScrollBox &view = *w.form->enlargedView().box();
        view.setHorzPosition(600);
        view.setVertPosition(400);
        const QPoint before = w.form->Image1->pos();
        // On a multiple of 4 logical pixels, a whole number of device pixels at every factor here.
        const QPoint start = w.form->Image1->mapToGlobal(QPoint(800, 600)) / 4 * 4;
        QStringList steps = moveTo(start);
        steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
              << QStringLiteral("0.2");
        for (int i = 1; i <= 4; ++i)
            steps << moveTo(start + QPoint(20, 20) * i);
        Input press(steps);
        QTRY_VERIFY_WITH_TIMEOUT(press.finished(), 15000);
        QTRY_COMPARE(w.form->Image1->pos(), before + QPoint(28, 28));
        const ShownCursor hand = ShownCursor::now();
        Input release({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(release.finished(), 15000);
        QCOMPARE(view.horzPosition(), 572);
        QCOMPARE(view.vertPosition(), 372);
        QCOMPARE(hand.hotSpot, QPoint(0, 0));
        const QSize handSize = ProgramPictures::handCursor().pixmap().deviceIndependentSize().toSize();
        if (integerRatio())
            QCOMPARE(hand.picture.size(), handSize * ratio());
        // The screen shows the picture where it now stands.
        if (integerRatio()) {
            const QImage shot = screenShot();
            const QRect image = deviceRect(*w.form->Image1);
            const QPoint probe = device(w.form->Image1->mapToGlobal(QPoint(700, 500)));
            const int scale = int(ratio());
            for (const QPoint &at : {probe, probe + QPoint(scale, 0), probe + QPoint(0, scale)})
                QCOMPARE(shot.pixel(at) & 0xffffff,
                    board.pixel((at.x() - image.left()) / scale, (at.y() - image.top()) / scale) & 0xffffff);
        }
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestScaledScreenX11)
#include "tst_scaledscreen_x11.moc"
