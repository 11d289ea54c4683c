// A card whose picture is on screen can come out: once the picture is decoded, in its pane or
// in the enlarged view, nothing of the program keeps a file of the card open, `umount` succeeds
// and the picture stays painted. A fusefat card in a private mount namespace.

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "tests/support/CardPanes.h"
#include "tests/support/FileLists.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestMain.h"
#include "tools/EnlargedView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const QColor Sky(40, 110, 200);

// A photo of one colour: what shows of it is that colour wherever it is cut.
QByteArray photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Sky);
    return JpegCodec::encode(image, 90);
}

// The files this process holds open under `root`.
QStringList openFilesUnder(const QString &root)
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(root + QLatin1Char('/')))
            held << target;
    }
    return held;
}

bool near(QRgb pixel, QColor colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 12 && qAbs(qGreen(pixel) - colour.green()) < 12
        && qAbs(qBlue(pixel) - colour.blue()) < 12;
}

} // namespace

class TestShownVolume : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardComesOutUnderItsPicture_data()
    {
        QTest::addColumn<bool>("enlarged");
        QTest::newRow("in its pane") << false;
        QTest::newRow("in the enlarged view") << true;
    }

    void cardComesOutUnderItsPicture()
    {
        QFETCH(bool, enlarged);
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        CardPanes panes;
        if (!panes.open(QStringLiteral("use_ino"), {}))
            return;
        // Larger than the window: the view decodes the part that shows, its neighbour is read ahead.
        for (const char *name : {"IMG_1.JPG", "IMG_2.JPG"}) {
            QFile file(panes.onCard(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(photo(QSize(1600, 1200))) > 0);
        }
        TForm2 &form = *panes.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.filtre_rep2->update();
        FileLists::clickItem(*form.filtre_rep2, QStringLiteral("IMG_1.JPG"));
        if (enlarged)
            QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        TImage &image = *form.Image2;
        QCOMPARE(image.parentWidget() == form.enlargedView().box(), enlarged);
        QVERIFY(near(image.grab().toImage().pixel(10, 10), Sky));
        form.ReadAhead2->waitUntilIdle();
        const auto *jpeg = qobject_cast<const TJPEGImage *>(image.picture().graphic());
        QVERIFY(jpeg);
        QVERIFY(!jpeg->decodedRegion().isEmpty());

        QCOMPARE(openFilesUnder(panes.card->root()), QStringList());
        QProcess umount;
        umount.setProcessChannelMode(QProcess::MergedChannels);
        umount.start(QStringLiteral("umount"), {panes.card->root()});
        QVERIFY(umount.waitForFinished(30000));
        QVERIFY2(umount.exitCode() == 0, umount.readAll().constData());
        QVERIFY(!QFile::exists(panes.onCard(QStringLiteral("IMG_1.JPG"))));

        // Painted again from what was decoded: the card is not asked.
        image.update();
        QVERIFY(near(image.grab().toImage().pixel(10, 10), Sky));
        QVERIFY(jpeg->drawError().isEmpty());
    }

    // A GIF reads its frames again while it plays: it plays on, and the card still comes out.
    void cardComesOutUnderAPlayingGif()
    {
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        CardPanes panes;
        if (!panes.open(QStringLiteral("use_ino"), {}))
            return;
        QVERIFY(
            QFile::copy(QStringLiteral(TESTPICTURES "/animated.gif"), panes.onCard(QStringLiteral("A.GIF"))));
        TForm2 &form = *panes.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.filtre_rep2->update();
        FileLists::clickItem(*form.filtre_rep2, QStringLiteral("A.GIF"));
        const auto *gif = qobject_cast<const TGIFImage *>(form.Image2->picture().graphic());
        QVERIFY(gif);
        QVERIFY(gif->frameCount() > 1);
        const int first = gif->currentFrame();
        QTRY_VERIFY(gif->currentFrame() != first);
        QCOMPARE(openFilesUnder(panes.card->root()), QStringList());
        QProcess umount;
        umount.setProcessChannelMode(QProcess::MergedChannels);
        umount.start(QStringLiteral("umount"), {panes.card->root()});
        QVERIFY(umount.waitForFinished(30000));
        QVERIFY2(umount.exitCode() == 0, umount.readAll().constData());
        QVERIFY(!form.Image2->picture().empty());
        QVERIFY(!form.Image2->grab().isNull());
    }
};

BRINDLEWICK_TEST_MAIN(TestShownVolume)
#include "tst_shownvolume.moc"
