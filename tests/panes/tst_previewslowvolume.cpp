// The preview of a file on a slow volume, and on one that stopped answering (a share whose
// server went away): the window goes on while the file is opened and read, and the picture
// shows once it is. The volumes are the delaying FUSE passthrough, in a private mount namespace.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TJPEGImage.h"
#include "tests/support/FileLists.h"
#include "tests/support/ListReads.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/SlowFolder.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QImage>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QColor Colour(40, 160, 90);

// The window with pane 1 on a folder of `delayMs` a call holding one photo, p.jpg.
struct SlowPane {
    TwoDrives drives;
    std::unique_ptr<SlowFolder> volume;
    std::unique_ptr<TForm2> form;

    explicit SlowPane(int delayMs)
    {
        QImage photo(QSize(640, 480), QImage::Format_RGB32);
        photo.fill(Colour);
        drives.dir.makeFile(QStringLiteral("source/p.jpg"), JpegCodec::encode(photo, 90));
        volume = std::make_unique<SlowFolder>(
            drives.dir.path(QStringLiteral("source")), drives.onA(QStringLiteral("share")), delayMs);
        QVERIFY2(volume->isMounted(), qPrintable(volume->output()));
        form = std::make_unique<TForm2>(drives.table);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->repert_list->setDirectory(volume->root());
        // A slow folder is entered once it answers, and its list is read beside the window.
        QTRY_COMPARE_WITH_TIMEOUT(
            FileLists::items(*form->filtre_rep), QStringList({QStringLiteral("p.jpg")}), 10000);
        QVERIFY(ListReads::waitForRead(*form->filtre_rep));
    }
    ~SlowPane()
    {
        // A picture still being read waits for the volume: it answers again before the window goes.
        if (volume)
            volume->resume();
        if (form)
            FileLists::waitForPictures(*form);
    }
    SlowPane(const SlowPane &) = delete;
    SlowPane &operator=(const SlowPane &) = delete;

    // The photo selected as a click selects it, without waiting for its picture.
    void select() const
    {
        form->filtre_rep->setItemIndex(0);
        form->filtre_rep->setSelected(0, true);
        Q_EMIT form->filtre_rep->listChanged();
    }
    TImage &image() const { return *form->Image1; }
};

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

QColor paintedColour(TImage &image)
{
    const QImage shot = image.grab().toImage();
    return shot.pixelColor((image.destRect() & image.rect()).center());
}

} // namespace

class TestPreviewSlowVolume : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The selection returns to the event loop before the file is read; the picture comes once it
    // is, and its paint reads nothing more from the volume.
    void selectionOnASlowVolumeReturnsAtOnce()
    {
        if (!PrivateMountRun::runsHere())
            return;
        SlowPane pane(150);
        if (QTest::currentTestFailed())
            return;
        bool looped = false;
        bool loadingThen = false;
        QTimer::singleShot(0, [&] {
            looped = true;
            loadingThen = pane.image().picture().loading();
        });
        pane.select();
        QVERIFY(pane.image().picture().empty());
        QVERIFY(pane.image().picture().loading());
        // Back in the event loop while the volume still answers the file's first call.
        QTRY_VERIFY(looped);
        QVERIFY(loadingThen);
        FileLists::waitForPictures(*pane.form);
        QVERIFY(dynamic_cast<TJPEGImage *>(pane.image().picture().graphic()));
        QCOMPARE(pane.image().picture().width(), 640);
        QVERIFY(pane.image().isVisible());
        const long reads = pane.volume->calls(QStringLiteral("read"));
        QVERIFY(reads > 0);
        QVERIFY(near(paintedColour(pane.image()), Colour));
        QCOMPARE(pane.volume->calls(QStringLiteral("read")), reads);
    }

    // A click on a file of a volume that stopped answering leaves the window processing its
    // events; the picture shows when the volume answers again.
    void stoppedVolumeLeavesTheWindowGoing()
    {
        if (!PrivateMountRun::runsHere())
            return;
        SlowPane pane(0);
        if (QTest::currentTestFailed())
            return;
        pane.volume->stop();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        const QRect item = pane.form->filtre_rep->visualRect(pane.form->filtre_rep->model()->index(0, 0));
        QTest::mouseClick(pane.form->filtre_rep->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(pane.image().picture().loading());
        QVERIFY(pane.image().picture().empty());
        pane.volume->resume();
        FileLists::waitForPictures(*pane.form);
        QCOMPARE(pane.image().picture().width(), 640);
        QVERIFY(near(paintedColour(pane.image()), Colour));
    }
};

BRINDLEWICK_TEST_MAIN(TestPreviewSlowVolume)
#include "tst_previewslowvolume.moc"
