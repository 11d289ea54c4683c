// The picture of a pane's selected file: when it is stretched, when it is
// transparent, what a refused file leaves; and files dropped from the file
// manager, which open in pane 2.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tools/EnlargedView.h"

#include <QCheckBox>
#include <QFrame>
#include <QMimeData>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

using FileLists::clickItem;

// Hands the form the URLs a file manager would send, without a real drag, and waits for the
// pictures so that the caller can compare at once. A failed QVERIFY in here leaves only this
// helper: the case is marked as failed but its next lines still run.
void drop(TForm2 &form, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // filesDropped is called directly and would work even on a window that refuses drops, so the
    // window's readiness is checked separately.
    QVERIFY(form.acceptDrops());
    QVERIFY(form.filesDropped(&data));
    FileLists::waitForPictures(form);
}

// Sends what Qt sends for a double click: press, release, double click, release. The second press
// is replaced by the double-click event.
void doubleClick(QWidget *widget)
{
    const QPoint at(3, 3);
    for (const auto &[type, buttons] : {std::pair(QEvent::MouseButtonPress, Qt::LeftButton),
             std::pair(QEvent::MouseButtonRelease, Qt::NoButton),
             std::pair(QEvent::MouseButtonDblClick, Qt::LeftButton),
             std::pair(QEvent::MouseButtonRelease, Qt::NoButton)}) {
        // The fourth argument is the button that caused the event, the fifth the buttons still
        // held after it. A release therefore carries LeftButton and then NoButton.
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// A public JPEG whose header reads, and whose data fails only once the pixels are decoded.
const QString DamagedData
    = QStringLiteral(PICTURECORPUS "/jpeg/questionable/3ea649db8e81a46ca4f92fb3238f78ff.jpg");

} // namespace

// Checks what a pane's frame shows once a file is clicked in its list or dropped on the window.
// Most cases write a file, refresh the pane so that the list names it, click it, then compare the
// image and the stretch box. The numbers are crossed: Update2Click refreshes pane 1, with
// filtre_rep and Image1, while Update1Click refreshes pane 2, with filtre_rep2 and Image2. Drops
// need no refresh and land in pane 2.
class TestPanePreview : public QObject {
    Q_OBJECT

    // A fresh window for each case, shown at the size its layout gives it, panes on drives A and B.
    std::unique_ptr<TestWindow> m_shown;
    // Like drives(), usable only between init() and cleanup(), while m_shown holds a window.
    TForm2 &form() const { return *m_shown->form; }
    TwoDrives &drives() const { return m_shown->drives; }

private Q_SLOTS:
    // QtTest runs this before each case and again before each data row, so no selection or picture
    // carries over.
    void init()
    {
        m_shown = std::make_unique<TestWindow>();
        m_shown->open(TestWindow::Placing::ShownAsLaidOut);
        // The stretch cases measure pictures against Panel2, so they may start only once the
        // layout has given it its final height.
        QTRY_COMPARE(form().Panel2->height(), 196);
    }
    // Runs after a failed case too, and takes the window down together with its drives.
    void cleanup() { m_shown.reset(); }

    // The extra pixels are added to the frame's own size, and the small row ignores them. With the
    // frame 196 high, a picture of that height is shown as it is and one of 197 is stretched, even
    // if its width fits.
    void stretchFollowsTheFrame_data()
    {
        QTest::addColumn<int>("extraWidth");
        QTest::addColumn<int>("extraHeight");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("stretched");
        QTest::newRow("100 x 100") << 0 << 0 << true << false;
        QTest::newRow("exactly the frame") << 0 << 0 << false << false;
        QTest::newRow("one pixel wider") << 1 << 0 << false << true;
        QTest::newRow("one pixel taller") << 0 << 1 << false << true;
    }

    void stretchFollowsTheFrame()
    {
        QFETCH(int, extraWidth);
        QFETCH(int, extraHeight);
        QFETCH(bool, small);
        QFETCH(bool, stretched);
        // The frame's outer size, border included, is what a picture is measured against.
        const QSize frame = small
            ? QSize(100, 100)
            : QSize(form().Panel2->width() + extraWidth, form().Panel2->height() + extraHeight);
        drives().dir.makeImage(QStringLiteral("A/p.bmp"), TestDir::pattern(frame.width(), frame.height()));
        // The list was read before p.bmp was written; without a refresh there would be no such
        // item to click.
        form().Update2Click();
        clickItem(*form().filtre_rep, QStringLiteral("p.bmp"));
        QCOMPARE(form().OptionStretch->isChecked(), stretched);
        QCOMPARE(form().Image1->stretch(), stretched);
        // Stretching changes only how the picture is drawn: its own width stays that of the file.
        QCOMPARE(form().Image1->picture().width(), frame.width());
        QVERIFY(form().Image1->isVisible());
    }

    // The stretch box is set anew by each selection. Clearing it by hand lasts for the picture on
    // show, and the next click measures again.
    void stretchBoxOverridesUntilTheNextSelection()
    {
        drives().dir.makeImage(QStringLiteral("A/big.bmp"), TestDir::pattern(640, 480));
        // The same size as big.bmp, so only the new selection can explain why stretching comes
        // back.
        drives().dir.makeImage(QStringLiteral("A/big2.bmp"), TestDir::pattern(640, 480));
        form().Update2Click();
        clickItem(*form().filtre_rep, QStringLiteral("big.bmp"));
        QVERIFY(form().Image1->stretch());
        form().OptionStretch->setChecked(false);
        QVERIFY(!form().Image1->stretch());
        clickItem(*form().filtre_rep, QStringLiteral("big2.bmp"));
        QVERIFY(form().OptionStretch->isChecked());
        QVERIFY(form().Image1->stretch());
    }

    // A GIF is drawn transparent and a BMP is not, so the flag has to be cleared again when the
    // selection goes from one to the other.
    void transparencyFollowsEachSelection()
    {
        QVERIFY(
            QFile::copy(QStringLiteral(TESTPICTURES "/animated.gif"), drives().onB(QStringLiteral("a.gif"))));
        drives().dir.makeImage(QStringLiteral("B/b.bmp"), TestDir::pattern(50, 40));
        form().Update1Click();
        clickItem(*form().filtre_rep2, QStringLiteral("a.gif"));
        QVERIFY(form().Image2->transparent());
        QVERIFY(!form().Image2->picture().empty());
        // Item 0 is a.gif, listed before b.bmp. It is unselected so that it does not stay chosen
        // beside the next file.
        form().filtre_rep2->setSelected(0, false);
        clickItem(*form().filtre_rep2, QStringLiteral("b.bmp"));
        QVERIFY(!form().Image2->transparent());
    }

    // A file the loader refuses empties the frame, so the previous picture does not stay under the
    // wrong name. The stretch box keeps the state that big.bmp gave it.
    void damagedPictureLeavesTheFrameEmpty()
    {
        drives().dir.makeImage(QStringLiteral("A/big.bmp"), TestDir::pattern(640, 480));
        drives().dir.makeFile(QStringLiteral("A/x.jpg"), QByteArray("this is not a picture at all"));
        form().Update2Click();
        clickItem(*form().filtre_rep, QStringLiteral("big.bmp"));
        QVERIFY(form().OptionStretch->isChecked());

        form().filtre_rep->setSelected(0, false);
        // Refused by the loader once the file is read: the error box says why.
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        // The answerer has to be in place before the click, since a modal box opened during it
        // would wait for an answer.
        clickItem(*form().filtre_rep, QStringLiteral("x.jpg"));
        QTRY_COMPARE(box->answered(), 1);
        QVERIFY(!box->seenTexts().first().isEmpty());
        QVERIFY(form().Image1->picture().empty());
        QVERIFY(form().OptionStretch->isChecked());
    }

    // The same damaged file is drawn in three places: the frame of pane 1, the enlarged view, and
    // the frame of pane 2 after a drop.
    void damagedDataShowsTheErrorBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("selected, in the frame") << QStringLiteral("frame");
        QTest::newRow("selected, in the enlarged view") << QStringLiteral("view");
        QTest::newRow("dropped from the file manager") << QStringLiteral("drop");
    }

    // The picture loads (its header is whole) and its first draw fails: the error box says what
    // the decoder said, as for a file the loader refuses, wherever the picture is drawn.
    void damagedDataShowsTheErrorBox()
    {
        QFETCH(QString, how);
        QFile damaged(DamagedData);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        const QByteArray bytes = damaged.readAll();
        // Decoding the same bytes directly yields the message that the box is expected to repeat.
        const auto decoded = errorFrom<EJPEG>([&] { (void)JpegCodec::decode(bytes, 8); });
        // If the bytes decoded without an error, the case would prove nothing, so it stops here.
        QVERIFY2(decoded, "the picture decodes");
        const QString path = drives().dir.makeFile(QStringLiteral("A/damaged.jpg"), bytes);
        drives().dir.makeImage(QStringLiteral("A/big.bmp"), TestDir::pattern(640, 480));
        form().Update2Click();
        // The enlarged view is opened on a good picture first, so that the damaged one is drawn
        // there from the start.
        if (how == QLatin1String("view")) {
            clickItem(*form().filtre_rep, QStringLiteral("big.bmp"));
            doubleClick(form().Image1);
            QVERIFY(form().enlargedView().inView(*form().Image1));
            // Takes big.bmp out of the selection before damaged.jpg is clicked.
            form().filtre_rep->setSelected(form().filtre_rep->itemIndex(), false);
        }

        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        if (how == QLatin1String("drop"))
            drop(form(), {path});
        else
            clickItem(*form().filtre_rep, QStringLiteral("damaged.jpg"));
        TImage &image = how == QLatin1String("drop") ? *form().Image2 : *form().Image1;
        // The width comes from the header, which shows that the load succeeded and that the error
        // belongs to the drawing.
        QCOMPARE(image.picture().width(), 80);
        QTRY_COMPARE(box->answered(), 1);
        QCOMPARE(box->seenTexts().first(), decoded->message() + QLatin1Char('.'));
        // The failed draw does not close the enlarged view, and it does not open it in the two
        // other ways.
        QCOMPARE(form().enlargedView().inView(image), how == QLatin1String("view"));
    }

    // A listed x.jpg replaced by a FIFO before it is clicked: refused at once with the open
    // error, the frame stays empty.
    void listedFileReplacedByAFifo()
    {
        // Created as an ordinary file so that the refresh lists it. The list is not read again
        // afterwards and still offers the name.
        const QString path = drives().dir.makeFile(QStringLiteral("A/x.jpg"), QByteArray("soon a FIFO"));
        form().Update2Click();
        // The FIFO is made at the same path, so the file has to go first.
        QVERIFY(QFile::remove(path));
        FifoWatch watch(path);
        QVERIFY(watch.created());
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        clickItem(*form().filtre_rep, QStringLiteral("x.jpg"));
        QTRY_COMPARE(box->answered(), 1);
        // An ordinary open for reading blocks on a FIFO until a writer comes, which would freeze
        // the preview. The watch reports whether that happened.
        QVERIFY2(!watch.stop(), "the preview waited on the FIFO");
        QCOMPARE(box->seenTexts().first(), QStringLiteral("Ne peut ouvrir le fichier %1.").arg(path));
        QVERIFY(form().Image1->picture().empty());
    }

    // A FIFO named x.jpg dropped from the file manager: the error box names it.
    void droppedFifo()
    {
        // Not in the list: the drop alone brings this path to the form.
        const QString path = drives().onB(QStringLiteral("x.jpg"));
        FifoWatch watch(path);
        QVERIFY(watch.created());
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        drop(form(), {path});
        QTRY_COMPARE(box->answered(), 1);
        QVERIFY2(!watch.stop(), "the drop waited on the FIFO");
        // The box ends the text with a full stop.
        QCOMPARE(box->seenTexts().first(), QStringLiteral("Ne peut ouvrir le fichier %1.").arg(path));
        QVERIFY(form().Image2->picture().empty());
    }

    void refreshClearsThePicture()
    {
        drives().dir.makeImage(QStringLiteral("B/b.bmp"), TestDir::pattern(50, 40));
        form().Update1Click();
        clickItem(*form().filtre_rep2, QStringLiteral("b.bmp"));
        QVERIFY(!form().Image2->picture().empty());
        // b.bmp is still on the drive, so the picture goes because of the refresh and not because
        // its file is missing.
        form().Update1Click();
        QVERIFY(form().Image2->picture().empty());
    }

    // Only the first path of a drop counts. The three files lie on both drives, and pane 2 follows
    // photo.bmp to A/Pics.
    void dropOpensTheFirstFilesFolderInPane2()
    {
        const QString photo
            = drives().dir.makeImage(QStringLiteral("A/Pics/photo.bmp"), TestDir::pattern(30, 20));
        const QString second
            = drives().dir.makeImage(QStringLiteral("B/other.bmp"), TestDir::pattern(10, 10));
        const QString third = drives().dir.makeFile(QStringLiteral("B/notes.txt"));
        drop(form(), {photo, second, third});
        // Another drive: the selector, the folder list and the pane path follow.
        QCOMPARE(form().lecteur2->drive(), drives().a);
        QCOMPARE(form().repert_list2->directory(), drives().onA(QStringLiteral("Pics")));
        QCOMPARE(form().pane2().path(), drives().onA(QStringLiteral("Pics/")));
        // The widths tell the pictures apart: 30 is photo.bmp, 10 would be other.bmp.
        QCOMPARE(form().Image2->picture().width(), 30);
        // Shown without being selected in the list.
        QCOMPARE(form().filtre_rep2->fileName(), QString());
    }

    // A dropped folder is treated like a file: the pane opens the folder that contains it. Closing
    // separators must not count, since cutting B/Inner/Deeper/ at its last slash would give Deeper
    // itself and not Inner.
    void droppedFolderAndTextFile_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("opened");
        QTest::newRow("folder") << QStringLiteral("B/Inner/Deeper") << QStringLiteral("B/Inner");
        QTest::newRow("folder link ending in a separator")
            << QStringLiteral("B/Inner/Deeper/") << QStringLiteral("B/Inner");
        QTest::newRow("folder link ending in two separators")
            << QStringLiteral("B/Inner/Deeper//") << QStringLiteral("B/Inner");
        QTest::newRow("text file") << QStringLiteral("B/Inner/notes.txt") << QStringLiteral("B/Inner");
    }

    void droppedFolderAndTextFile()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, opened);
        drives().dir.makeDir(QStringLiteral("B/Inner/Deeper"));
        drives().dir.makeFile(QStringLiteral("B/Inner/notes.txt"));
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        drop(form(), {drives().dir.path(dropped)});
        QCOMPARE(form().repert_list2->directory(), drives().dir.path(opened));
        QVERIFY(form().Image2->picture().empty());
        // A folder or a text file is no picture, but dropping one is no error either.
        QCOMPARE(noBox->answered(), 0);
    }

    // The extension .JP is enough like a picture's for the drop to try the file, but the loader
    // knows no such kind. The user then gets the loader's message.
    void droppedNameThatPassesTheTestButNotTheLoader()
    {
        const QString odd = drives().dir.makeFile(QStringLiteral("B/odd.JP"), QByteArray("x"));
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        drop(form(), {odd});
        QTRY_COMPARE(box->answered(), 1);
        // The text ends at the parenthesis, without the full stop that closes the open error in
        // the FIFO cases.
        QCOMPARE(box->seenTexts().first(), QStringLiteral("Extension de fichier graphique inconnue (.JP)"));
        QCOMPARE(form().repert_list2->directory(), drives().b);
    }

    // An extension counts by its ASCII letters, in any case: "x.JpEg" is a JPEG, while a name that
    // spells a kind only once Unicode upper-cases it (a dotless i, a ligature) names none, and its
    // drop opens the folder without trying the loader, which would refuse it.
    void droppedExtensionCountsByItsAsciiLetters_data()
    {
        QTest::addColumn<QString>("name");
        // The extension under which the picture is first written, so that the bytes are a real
        // image whatever the final name looks like.
        QTest::addColumn<QString>("writtenAs");
        QTest::addColumn<bool>("shown");
        QTest::newRow("mixed case") << QStringLiteral("x.JpEg") << QStringLiteral("jpg") << true;
        // Unicode upper-casing turns the dotless i into a plain I, so this name would become TIF.
        QTest::newRow("dotless i") << QStringLiteral("x.t\u0131f") << QStringLiteral("tif") << false;
        // The ligature upper-cases to two letters, FF, so this name would become TIFF.
        QTest::newRow("ff ligature") << QStringLiteral("x.ti\uFB00") << QStringLiteral("tif") << false;
    }

    void droppedExtensionCountsByItsAsciiLetters()
    {
        QFETCH(QString, name);
        QFETCH(QString, writtenAs);
        QFETCH(bool, shown);
        const QString written
            = drives().dir.makeImage(QStringLiteral("B/written.") + writtenAs, TestDir::pattern(30, 20));
        // Only the name changes here. A picture that fails to show is therefore due to its
        // extension and not to its content.
        QVERIFY(QFile::rename(written, drives().onB(name)));
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        drop(form(), {drives().onB(name)});
        QCOMPARE(noBox->answered(), 0);
        QCOMPARE(form().repert_list2->directory(), drives().b);
        // An empty picture has width 0, so the rows that are not shown expect 0 and not the 30
        // that was written.
        QCOMPARE(form().Image2->picture().width(), shown ? 30 : 0);
    }

    // A/Gone is never created, so there is no folder to open: one error box comes, and pane 2
    // stays on B with an empty frame.
    void dropOfAVanishedFolderKeepsThePane()
    {
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        drop(form(), {drives().onA(QStringLiteral("Gone/photo.jpg"))});
        QTRY_COMPARE(box->answered(), 1);
        QCOMPARE(form().repert_list2->directory(), drives().b);
        QVERIFY(form().Image2->picture().empty());
    }
};

BRINDLEWICK_TEST_MAIN(TestPanePreview)
#include "tst_panepreview.moc"
