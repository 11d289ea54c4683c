// Browsing a folder of JPEG photos with the arrow keys: the neighbours of the selected
// file are decoded ahead and their pixels are used when the selection reaches them, in
// the frame and in the enlarged view; a file changed since is decoded again, a damaged one
// still gives its error box only when selected, and what is kept stays within its bound.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

using FileLists::clickItem;

// One colour per file, far enough apart to be told from each other after compression.
QColor colourOf(int i)
{
    return QColor::fromHsv((i * 67) % 360, 255, 220);
}

QByteArray jpegOf(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return JpegCodec::encode(image, 90);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

TJPEGImage *jpegOf(TImage &image)
{
    return dynamic_cast<TJPEGImage *>(image.picture().graphic());
}

// The colour in the middle of the picture as the control paints it now.
QColor paintedColour(TImage &image)
{
    const QImage shot = image.grab().toImage();
    const QRect dest = image.destRect() & image.rect();
    return shot.pixelColor(dest.center());
}

struct BrowsingForm {
    TwoDrives drives;
    std::unique_ptr<TForm2> form;
    QStringList names;

    // `count` photos p0.jpg, p1.jpg, ... of `size` in drive A, the first one selected.
    BrowsingForm(int count, QSize size)
    {
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("p%1.jpg").arg(i);
            drives.dir.makeFile(QStringLiteral("A/") + names.last(), jpegOf(size, colourOf(i)));
        }
        form = std::make_unique<TForm2>(drives.table);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return;
        form->repert_list->setDirectory(drives.a);
        form->filtre_rep->setFocus();
        clickItem(*form->filtre_rep, names.first());
    }

    TFileListBox &list() { return *form->filtre_rep; }
    PictureReadAhead &readAhead() { return *form->ReadAhead1; }
    QString path(int i) const { return drives.onA(names.at(i)); }
    void key(Qt::Key key)
    {
        QTest::keyClick(form->filtre_rep, key);
        FileLists::waitForPictures(*form);
    }
};

} // namespace

class TestReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void neighboursReadAheadAreShownWithoutDecoding_data()
    {
        QTest::addColumn<bool>("inView");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("frame, down") << false << Qt::Key_Down;
        QTest::newRow("frame, up") << false << Qt::Key_Up;
        QTest::newRow("view, down") << true << Qt::Key_Down;
        QTest::newRow("view, up") << true << Qt::Key_Up;
    }

    void neighboursReadAheadAreShownWithoutDecoding()
    {
        QFETCH(bool, inView);
        QFETCH(Qt::Key, key);
        BrowsingForm browsing(8, QSize(800, 600));
        TForm2 &form = *browsing.form;
        const int step = key == Qt::Key_Down ? 1 : -1;
        int index = step > 0 ? 1 : 6;
        clickItem(browsing.list(), browsing.names.at(index));
        if (inView) {
            form.Image1DblClick(form.Image1);
            QVERIFY(form.Image1->parentWidget() == form.enlargedView().box());
        }
        browsing.readAhead().waitUntilIdle();
        for (int round = 0; round < 3; ++round) {
            // Ahead in the direction of travel, and one behind, once the direction is known.
            QVERIFY(browsing.readAhead().holds(browsing.path(index + step)));
            if (round > 0) {
                for (int i : {index + 2 * step, index - step})
                    QVERIFY2(browsing.readAhead().holds(browsing.path(i)), qPrintable(browsing.names.at(i)));
            }
            browsing.key(key);
            index += step;
            QCOMPARE(browsing.list().itemIndex(), index);
            TJPEGImage *jpeg = jpegOf(*form.Image1);
            QVERIFY(jpeg);
            QVERIFY(near(paintedColour(*form.Image1), colourOf(index)));
            // Painted from the pixels read ahead: the picture decoded nothing itself.
            QCOMPARE(jpeg->decodeCount(), 0);
            QCOMPARE(
                jpeg->decodedScale(), inView ? 8 : JpegCodec::scaleFor(QSize(800, 600), form.Image1->size()));
            QVERIFY(form.OptionStretch->isChecked());
            browsing.readAhead().waitUntilIdle();
        }
    }

    void photoLargerThanTheViewShowsItsPartFirst_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("with read-ahead") << true;
        QTest::newRow("without") << false;
    }

    // A photo larger than the view: the key paints the part that shows, decoded on its own,
    // while the worker makes the whole picture; the first pan draws from that whole one (or,
    // with nothing read ahead, decodes it once).
    void photoLargerThanTheViewShowsItsPartFirst()
    {
        QFETCH(bool, ahead);
        const QSize photo(2400, 1800);
        BrowsingForm browsing(3, photo);
        TForm2 &form = *browsing.form;
        form.resize(640, 480);
        if (!ahead)
            browsing.readAhead().setLimits({});
        form.Image1DblClick(form.Image1);
        browsing.readAhead().waitUntilIdle();
        // The next photo, rewritten since it was read ahead, is two colours, top and bottom.
        QImage twoColours(photo, QImage::Format_RGB32);
        twoColours.fill(colourOf(1));
        const QColor bottom(250, 250, 20);
        QPainter(&twoColours).fillRect(0, photo.height() / 2, photo.width(), photo.height() / 2, bottom);
        browsing.drives.dir.makeFile(QStringLiteral("A/p1.jpg"), JpegCodec::encode(twoColours, 90));

        browsing.key(Qt::Key_Down);
        TJPEGImage *jpeg = jpegOf(*form.Image1);
        QVERIFY(jpeg);
        const auto viewColour = [&] {
            const QImage shot = form.enlargedView().box()->grab().toImage();
            return shot.pixelColor(shot.rect().center());
        };
        QVERIFY(near(viewColour(), colourOf(1)));
        QCOMPARE(jpeg->decodeCount(), 1);
        QVERIFY(jpeg->decodedRegion().width() <= form.width());
        QVERIFY(jpeg->decodedRegion().height() <= form.height());

        browsing.readAhead().waitUntilIdle();
        form.enlargedView().box()->setVertPosition(photo.height());
        QVERIFY(near(viewColour(), bottom));
        QCOMPARE(jpeg->decodeCount(), ahead ? 1 : 2);
        QCOMPARE(jpeg->decodedRegion(), QRect(QPoint(0, 0), photo));
        form.enlargedView().box()->setVertPosition(0);
        QVERIFY(near(viewColour(), colourOf(1)));
        QCOMPARE(jpeg->decodeCount(), ahead ? 1 : 2);
    }

    // Files the user has passed are let go; only the current file's neighbours are kept.
    void passedFilesAreNotKept()
    {
        BrowsingForm browsing(10, QSize(640, 480));
        for (int i = 0; i < 6; ++i)
            browsing.key(Qt::Key_Down);
        QCOMPARE(browsing.list().itemIndex(), 6);
        browsing.readAhead().waitUntilIdle();
        for (int i : {5, 7, 8, 9})
            QVERIFY2(browsing.readAhead().holds(browsing.path(i)), qPrintable(browsing.names.at(i)));
        for (int i = 0; i < 5; ++i)
            QVERIFY2(!browsing.readAhead().holds(browsing.path(i)), qPrintable(browsing.names.at(i)));
        // A re-read of the list leaves nothing selected: nothing is kept for it.
        browsing.form->Update2Click();
        QVERIFY(browsing.form->Image1->picture().empty());
        browsing.readAhead().waitUntilIdle();
        QCOMPARE(browsing.readAhead().keptCount(), 0);
    }

    void fileChangedAfterReadAheadShowsItsNewPicture_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place") << QStringLiteral("in place");
        QTest::newRow("rewritten, its time put back") << QStringLiteral("time put back");
        QTest::newRow("replaced by another file") << QStringLiteral("replaced");
    }

    void fileChangedAfterReadAheadShowsItsNewPicture()
    {
        QFETCH(QString, how);
        BrowsingForm browsing(4, QSize(640, 480));
        browsing.readAhead().waitUntilIdle();
        const QString path = browsing.path(1);
        QVERIFY(browsing.readAhead().holds(path));

        const QColor fresh(10, 250, 240);
        const QByteArray content = jpegOf(QSize(640, 480), fresh);
        if (how == QLatin1String("replaced")) {
            const QString other = browsing.drives.dir.makeFile(QStringLiteral("new.tmp"), content);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(other, path));
        } else {
            struct stat before { };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(content), content.size());
            file.close();
            if (how == QLatin1String("time put back")) {
                // To the nanosecond: only the change time and perhaps the size tell.
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
            }
        }

        browsing.key(Qt::Key_Down);
        TJPEGImage *jpeg = jpegOf(*browsing.form->Image1);
        QVERIFY(jpeg);
        QVERIFY(near(paintedColour(*browsing.form->Image1), fresh));
        QCOMPARE(jpeg->decodeCount(), 1);
    }

    void damagedNeighbourGivesItsBoxOnlyWhenSelected_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a picture") << QByteArray("this is not a picture at all");
        QByteArray cut = jpegOf(QSize(640, 480), Qt::red);
        cut.truncate(40);
        QTest::newRow("header cut short") << cut;
    }

    void damagedNeighbourGivesItsBoxOnlyWhenSelected()
    {
        QFETCH(QByteArray, content);
        BrowsingForm browsing(3, QSize(640, 480));
        const QString damaged = browsing.drives.dir.makeFile(QStringLiteral("A/p1.jpg"), content);
        QString expected;
        try {
            TPicture().loadFromFile(damaged);
        } catch (const Exception &error) {
            expected = error.message();
        }
        QVERIFY(!expected.isEmpty());
        // The box ends the text with a full stop after a character beyond ".".
        if (expected.back().unicode() > u'.')
            expected += QLatin1Char('.');
        browsing.form->Update2Click();
        clickItem(browsing.list(), QStringLiteral("p0.jpg"));
        browsing.readAhead().waitUntilIdle();
        QVERIFY(browsing.readAhead().holdsFailure(damaged));
        QVERIFY(browsing.readAhead().holds(browsing.path(2)));
        QCoreApplication::processEvents();
        const auto boxes = QApplication::topLevelWidgets();
        for (QWidget *widget : boxes)
            QVERIFY(!qobject_cast<QMessageBox *>(widget) || !widget->isVisible());

        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        browsing.key(Qt::Key_Down);
        QTRY_COMPARE(box->answered(), 1);
        QCOMPARE(box->seenTexts().first(), expected);
        QVERIFY(browsing.form->Image1->picture().empty());
    }

    // A listed file replaced by a FIFO is never opened waiting for a writer by the worker.
    void fifoNeighbourNeverBlocksTheWorker()
    {
        BrowsingForm browsing(3, QSize(320, 240));
        const QString path = browsing.path(1);
        browsing.readAhead().waitUntilIdle();
        clickItem(browsing.list(), QStringLiteral("p2.jpg"));
        QVERIFY(QFile::remove(path));
        FifoWatch watch(path);
        QVERIFY(watch.created());
        browsing.form->filtre_rep->setSelected(2, false);
        clickItem(browsing.list(), QStringLiteral("p0.jpg"));
        browsing.readAhead().waitUntilIdle();
        QVERIFY2(!watch.stop(), "the worker waited on the FIFO");
        QVERIFY(browsing.readAhead().holdsFailure(path));
    }

    void keptPicturesStayWithinTheBound_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pictures"); // how many pictures' bytes may be kept
        QTest::newRow("by count") << 2 << 100;
        QTest::newRow("by bytes") << 10 << 2;
        QTest::newRow("not even one picture") << 10 << 0;
    }

    void keptPicturesStayWithinTheBound()
    {
        QFETCH(int, count);
        QFETCH(int, pictures);
        BrowsingForm browsing(9, QSize(640, 480));
        TForm2 &form = *browsing.form;
        form.Image1DblClick(form.Image1);
        const qint64 onePicture = qint64(640) * 480 * 3;
        const PictureReadAhead::Limits limits {count, onePicture * pictures + onePicture / 2};
        browsing.readAhead().waitUntilIdle();
        browsing.readAhead().setLimits(limits);
        const int decodes = browsing.readAhead().decodeCount();
        for (int i = 1; i < 8; ++i) {
            browsing.key(Qt::Key_Down);
            browsing.readAhead().waitUntilIdle();
            QVERIFY(browsing.readAhead().keptCount() <= limits.count);
            QVERIFY(browsing.readAhead().keptBytes() <= limits.bytes);
            QVERIFY(near(paintedColour(*form.Image1), colourOf(i)));
        }
        // The nearest neighbour is the one kept.
        if (pictures > 0)
            QVERIFY(browsing.readAhead().holds(browsing.path(8)));
        else
            QCOMPARE(browsing.readAhead().decodeCount(), decodes);
    }

    // A decode whose result is no longer wanted gives up at its next read from the file.
    void decodeGivenUpWhenCancelled()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("p.jpg"), jpegOf(QSize(640, 480), Qt::blue));
        const auto file = PictureFile::open(path);
        std::atomic<bool> cancel {false};
        QCOMPARE(JpegCodec::decode(JpegCodec::Source(*file).cancelledBy(&cancel), 8).size(), QSize(640, 480));
        cancel = true;
        QVERIFY_THROWS_EXCEPTION(EJPEG, JpegCodec::decode(JpegCodec::Source(*file).cancelledBy(&cancel), 8));
    }

    // The window closed and destroyed while the worker decodes full-size pictures.
    void windowClosedWhileTheWorkerDecodes()
    {
        auto browsing = std::make_unique<BrowsingForm>(6, QSize(3000, 2000));
        TForm2 &form = *browsing->form;
        form.Image1DblClick(form.Image1);
        QVERIFY(browsing->readAhead().busy());
        QVERIFY(form.close());
        QVERIFY(!browsing->readAhead().busy());
        browsing->form.reset();
        browsing.reset();
    }

    // Destroyed at once, without closing: the worker is stopped by the window's end.
    void windowDestroyedWhileTheWorkerDecodes()
    {
        auto browsing = std::make_unique<BrowsingForm>(6, QSize(3000, 2000));
        browsing->form->Image1DblClick(browsing->form->Image1);
        browsing->key(Qt::Key_Down);
        QVERIFY(browsing->readAhead().busy());
        browsing->form.reset();
        browsing.reset();
    }
};

BRINDLEWICK_TEST_MAIN(TestReadAhead)
#include "tst_readahead.moc"
