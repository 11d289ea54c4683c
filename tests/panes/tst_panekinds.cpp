// A folder as a phone and a browser fill it today, through the real window: under "*.*" the
// list shows its HEIC, AVIF, WebP, PNG, TIFF and JPEG XL pictures beside the older kinds, and
// selecting each shows its picture in the preview.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "panes/PaneNavigation.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TDecodedImage.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PhotoKinds.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"
#include "tools/EnlargedView.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QtTest>
#include <memory>

using FileLists::clickItem;
using FileLists::items;

class TestPaneKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listedAndShown();
    void turnedHeicUprightInPreviewAndView();
    void droppedFilesOfEachKindShowInPane2();
    void heicPreviewDrawnFromItsThumbnail();
    void largePngDecodedOffTheWindowsThread();
    void neighboursOfEachKindReadAhead();
    void damagedPngGivesTheErrorBox();
    void extensionItemsKeepTheirKinds_data();
    void extensionItemsKeepTheirKinds();
};

namespace {

// Whether the pixels of the picture the control holds have come.
bool arrived(const TImage &image)
{
    const auto *decoded = qobject_cast<const TDecodedImage *>(image.picture().graphic());
    return !decoded || !decoded->pending();
}

} // namespace

void TestPaneKinds::listedAndShown()
{
    TwoDrives drives;
    const QStringList seven = PhotoKinds::makeSeven(drives.a);
    QVERIFY2(!seven.isEmpty(), "the encoders made the seven pictures");
    drives.dir.makeImage(QStringLiteral("A/h.bmp"), TestDir::pattern(20, 10));
    drives.dir.makeFile(QStringLiteral("A/notes.txt"), "text");
    TForm2 form(drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    // The window opens on "*.*": the list shows them all without a click on the choice.
    QCOMPARE(form.RadioExt1->itemIndex(), 0);
    const QStringList all = {"a.heic", "b.avif", "c.webp", "d.png", "e.tif", "f.jxl", "g.jpg", "h.bmp"};
    QCOMPARE(items(*form.filtre_rep), all);

    const QImage opaque = PhotoKinds::source(QSize(64, 48), false);
    for (const QString &path : seven) {
        const QString name = QFileInfo(path).fileName();
        form.filtre_rep->setSelected(-1, false);
        clickItem(*form.filtre_rep, name);
        QCOMPARE(form.Image1->picture().width(), 64);
        QCOMPARE(form.Image1->picture().height(), 48);
        QVERIFY(form.Image1->isVisible());
        // The kinds decoded whole are decoded off the window's thread: their pixels come later.
        QTRY_VERIFY(arrived(*form.Image1));
        // What the window paints: the picture at its natural size, each quarter in its colour
        // (the PNG's transparent middle shows the pane behind it).
        const QImage painted = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = form.Image1->center()
            ? QPoint((form.Image1->width() - 64) / 2, (form.Image1->height() - 48) / 2)
            : QPoint(0, 0);
        for (const QPoint &at : {QPoint(4, 4), QPoint(59, 4), QPoint(4, 43), QPoint(59, 43)}) {
            const QColor want = opaque.pixelColor(at), got = painted.pixelColor(origin + at);
            QVERIFY2(qAbs(want.red() - got.red()) < 40 && qAbs(want.green() - got.green()) < 40
                    && qAbs(want.blue() - got.blue()) < 40,
                qPrintable(name + QStringLiteral(" at %1,%2: %3").arg(at.x()).arg(at.y()).arg(got.name())));
        }
    }
    // The PNG's alpha lets the pane show through, as a transparent GIF's colour does.
    clickItem(*form.filtre_rep, QStringLiteral("d.png"));
    QVERIFY(form.Image1->transparent());
}

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButtons buttons)
{
    const QPoint pos(3, 3);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void doubleClick(QWidget *widget)
{
    sendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, Qt::NoButton);
    sendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, Qt::NoButton);
}

// Whether the control shows the upright picture of the quarters turned by `orientation`, each
// colour in its corner.
bool showsUpright(TImage &image, int orientation)
{
    const QImage shown = image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
    const auto near = [&shown](int x, int y, QColor want) {
        const QColor got = shown.pixelColor(x, y);
        return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40
            && qAbs(got.blue() - want.blue()) < 40;
    };
    const int w = shown.width(), h = shown.height();
    return near(w / 5, h / 5, corners.topLeft) && near(w * 4 / 5, h / 5, corners.topRight)
        && near(w / 5, h * 4 / 5, corners.bottomLeft) && near(w * 4 / 5, h * 4 / 5, corners.bottomRight);
}

} // namespace

void TestPaneKinds::turnedHeicUprightInPreviewAndView()
{
    // A phone's sideways photo: stored 300 x 200, its container saying a quarter turn clockwise
    // (three anticlockwise) stands it upright, as EXIF orientation 6 would.
    TwoDrives drives;
    const QString png = drives.dir.path(QStringLiteral("stored.png"));
    QVERIFY(TaggedPhoto::quarters(QSize(300, 200)).save(png, "PNG"));
    const QString plain = drives.dir.path(QStringLiteral("stored.heic"));
    QVERIFY(PhotoKinds::heifEncode(png, plain));
    QFile stored(plain);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    drives.dir.makeFile(QStringLiteral("A/phone.heic"), PhotoKinds::turnedHeic(stored.readAll(), 3));

    TForm2 form(drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    clickItem(*form.filtre_rep, QStringLiteral("phone.heic"));
    QCOMPARE(QSize(form.Image1->picture().width(), form.Image1->picture().height()), QSize(200, 300));
    // Larger than the frame: stretched into it, upright.
    QVERIFY(form.Image1->stretch());
    QTRY_VERIFY(showsUpright(*form.Image1, 6));

    doubleClick(form.Image1);
    QVERIFY(form.enlargedView().inView(*form.Image1));
    QCOMPARE(form.Image1->size(), QSize(200, 300));
    QVERIFY(showsUpright(*form.Image1, 6));
    QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
    QCOMPARE(form.Image1->size(), QSize(EnlargedView::zoomedIn(200), EnlargedView::zoomedIn(300)));
    QVERIFY(showsUpright(*form.Image1, 6));
}

void TestPaneKinds::droppedFilesOfEachKindShowInPane2()
{
    TwoDrives drives;
    const QStringList seven = PhotoKinds::makeSeven(drives.a);
    QVERIFY(!seven.isEmpty());
    TForm2 form(drives.table);
    for (const QString &path : seven) {
        form.Image2->picture().clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(form.filesDropped(&data));
        FileLists::waitForPictures(form);
        QCOMPARE(form.repert_list2->directory(), drives.a);
        QVERIFY2(!form.Image2->picture().empty(), qPrintable(path));
        QCOMPARE(form.Image2->picture().width(), 64);
    }
}

void TestPaneKinds::heicPreviewDrawnFromItsThumbnail()
{
    // A photo far larger than the frame, carrying a thumbnail that still covers the frame.
    TwoDrives drives;
    const QString png = drives.dir.path(QStringLiteral("large.png"));
    QVERIFY(TaggedPhoto::quarters(QSize(1600, 1200)).save(png, "PNG"));
    QVERIFY(PhotoKinds::runTool(QStringLiteral("heif-enc"),
        {QStringLiteral("-q"), QStringLiteral("60"), QStringLiteral("-t"), QStringLiteral("640"),
            QStringLiteral("-o"), drives.onA(QStringLiteral("large.heic")), png}));

    TForm2 form(drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    clickItem(*form.filtre_rep, QStringLiteral("large.heic"));
    QCOMPARE(QSize(form.Image1->picture().width(), form.Image1->picture().height()), QSize(1600, 1200));
    QVERIFY(form.Image1->stretch());
    QTRY_VERIFY(arrived(*form.Image1));
    const auto *decoded = qobject_cast<const TDecodedImage *>(form.Image1->picture().graphic());
    QVERIFY(decoded);
    // The thumbnail's pixels, not the photo's, and the photo's size for everything else.
    QCOMPARE(decoded->heldSize(), QSize(640, 480));
    QVERIFY(decoded->reduced());
    QVERIFY(showsUpright(*form.Image1, 1));

    // At its own size in the view the whole photo is decoded, off the window's thread too.
    doubleClick(form.Image1);
    QVERIFY(form.enlargedView().inView(*form.Image1));
    QTRY_COMPARE(decoded->heldSize(), QSize(1600, 1200));
    QVERIFY(!decoded->reduced());
}

void TestPaneKinds::largePngDecodedOffTheWindowsThread()
{
    // Flat colours: quick to write, yet a decode of twenty million pixels takes a while.
    TwoDrives drives;
    QVERIFY(TaggedPhoto::quarters(QSize(5000, 4000)).save(drives.onA(QStringLiteral("scan.png")), "PNG", 90));
    TForm2 form(drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    const int before = form.ReadAhead1->decodeCount();
    clickItem(*form.filtre_rep, QStringLiteral("scan.png"));
    // Selected: its size is known from the header, its pixels are still to come, and the
    // window goes on drawing meanwhile.
    QCOMPARE(QSize(form.Image1->picture().width(), form.Image1->picture().height()), QSize(5000, 4000));
    QVERIFY(!arrived(*form.Image1));
    form.Image1->repaint();
    QTRY_VERIFY(arrived(*form.Image1));
    QVERIFY(form.ReadAhead1->decodeCount() > before);
    QVERIFY(showsUpright(*form.Image1, 1));
    // What the pane keeps is a copy at the size it shows, not the twenty million pixels.
    const auto *decoded = qobject_cast<const TDecodedImage *>(form.Image1->picture().graphic());
    QVERIFY(decoded);
    QVERIFY(decoded->reduced());
    QVERIFY(decoded->heldSize().width() <= 5000 / 2);
}

void TestPaneKinds::neighboursOfEachKindReadAhead()
{
    TwoDrives drives;
    const QStringList seven = PhotoKinds::makeSeven(drives.a);
    QVERIFY2(!seven.isEmpty(), "the encoders made the seven pictures");
    TForm2 form(drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    clickItem(*form.filtre_rep, QStringLiteral("a.heic"));
    // Down from the first: the next ones are decoded while the user looks.
    form.ReadAhead1->waitUntilIdle();
    for (const QString &name : {QStringLiteral("b.avif"), QStringLiteral("c.webp"), QStringLiteral("d.png")})
        QVERIFY2(form.ReadAhead1->holds(drives.onA(name)), qPrintable(name));
    const int decodes = form.ReadAhead1->decodeCount();
    form.filtre_rep->setSelected(-1, false);
    clickItem(*form.filtre_rep, QStringLiteral("b.avif"));
    // Its pixels were ready: taken at once, not decoded again.
    QVERIFY(arrived(*form.Image1));
    form.ReadAhead1->waitUntilIdle();
    QVERIFY(form.ReadAhead1->holds(drives.onA(QStringLiteral("e.tif"))));
    QVERIFY(form.ReadAhead1->decodeCount() > decodes);
}

void TestPaneKinds::damagedPngGivesTheErrorBox()
{
    // Its header reads, its pixels do not: found out off the window's thread, it still reaches the
    // user as the error box, once, and the pane stays empty.
    TwoDrives drives;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(TaggedPhoto::quarters(QSize(300, 200)).save(&buffer, "PNG"));
    }
    const qsizetype data = png.indexOf("IDAT");
    QVERIFY(data > 0);
    for (qsizetype i = data + 8; i < data + 40; ++i)
        png[i] = char(~png[i]);
    drives.dir.makeFile(QStringLiteral("A/damaged.png"), png);
    TForm2 form(drives.table);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
    clickItem(*form.filtre_rep, QStringLiteral("damaged.png"));
    QTRY_COMPARE(box->answered(), 1);
    QVERIFY2(box->seenTexts().first().startsWith(QStringLiteral("Image PNG incorrecte")),
        qPrintable(box->seenTexts().first()));
    QTRY_VERIFY(arrived(*form.Image1));
    form.Image1->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(box->answered(), 1);
    QVERIFY(form.Image1->picture().graphic()->toImage().isNull());
}

void TestPaneKinds::extensionItemsKeepTheirKinds_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("*.*") << 0
                         << QStringList {"a.heic", "b.AVIF", "c.webp", "d.png", "e.TIF", "f.tiff", "g.jxl",
                                "h.jpg", "i.bmp", "j.gif", "k.ico", "l.HEIF", "m.jpeg"};
    QTest::newRow("JPG") << 1 << QStringList {"h.jpg"};
    QTest::newRow("BMP") << 2 << QStringList {"i.bmp"};
    QTest::newRow("GIF") << 3 << QStringList {"j.gif"};
    QTest::newRow("ICO") << 4 << QStringList {"k.ico"};
}

void TestPaneKinds::extensionItemsKeepTheirKinds()
{
    QFETCH(int, item);
    QFETCH(QStringList, shown);
    TwoDrives drives;
    for (const char *name : {"a.heic", "b.AVIF", "c.webp", "d.png", "e.TIF", "f.tiff", "g.jxl", "h.jpg",
             "i.bmp", "j.gif", "k.ico", "l.HEIF", "m.jpeg", "n.txt", "o.dng", "p.mov"})
        drives.dir.makeFile(QStringLiteral("A/") + QLatin1String(name));
    TForm2 form(drives.table);
    form.repert_list->setDirectory(drives.a);
    form.RadioExt1->setItemIndex(item == 0 ? 1 : 0);
    form.RadioExt1->setItemIndex(item);
    QCOMPARE(items(*form.filtre_rep), shown);
    QCOMPARE(form.filtre_rep->mask(), PaneNavigation::maskForExtensionItem(item));
}

BRINDLEWICK_TEST_MAIN(TestPaneKinds)
#include "tst_panekinds.moc"
