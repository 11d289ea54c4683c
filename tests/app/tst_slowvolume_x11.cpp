// The window over a slow share and over one that stopped answering, seen from outside the program
// as a user sees it (tests/support/RepaintProbe.h): pane 1 stored on 2,000 photos of a volume that
// answers each call after 3 ms, as a NAS or a card reader does; then the same volume stopped, as a
// share whose server went away. The window shows within 3 s, paints every resize within 100 ms
// while Down is held over the photos, and goes on painting after a click on a file of the stopped
// volume. The volumes are mounted in a private mount namespace, on the suite's own X server.

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "tests/support/FatVolume.h"
#include "tests/support/FileLists.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/RealInput.h"
#include "tests/support/RepaintProbe.h"
#include "tests/support/SlowFolder.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int DelayMs = 3;
constexpr double RepaintGoalMs = 100;
constexpr qint64 ShownWithinMs = 3000;
// Enough resizes that a stall of the window would be met by one of them.
constexpr int FewestSamples = 5;

QByteArray photoBytes()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(40, 110, 170));
    gradient.setColorAt(1, QColor(210, 170, 70));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

QString photoName(int number)
{
    return QStringLiteral("IMG_%1.JPG").arg(number, 4, 10, QLatin1Char('0'));
}

// `count` photos served again through the delaying passthrough at drive A's "share".
struct SlowShare {
    TwoDrives drives;
    std::unique_ptr<SlowFolder> slow;

    bool make(int count)
    {
        const QString source = drives.dir.makeDir(QStringLiteral("photos"));
        const QByteArray photo = photoBytes();
        for (int number = 1; number <= count; ++number) {
            QFile file(source + QLatin1Char('/') + photoName(number));
            if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
                return false;
        }
        slow = std::make_unique<SlowFolder>(source, drives.onA(QStringLiteral("share")), DelayMs);
        return slow->isMounted();
    }
    QString folder() const { return slow->root(); }
};

// Stores pane 1 on `folder` of drive A, as a close of the program leaves it.
void storePane1(const TwoDrives &drives, const QString &folder)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAVOLN"),
        QStringLiteral("BRINDLEWICK"));
    store.setValue(QStringLiteral("CHEMIN/lecteur1"), drives.a);
    store.setValue(QStringLiteral("CHEMIN/repertoire1"), folder);
    store.setValue(QStringLiteral("CHEMIN/lecteur2"), drives.b);
    store.setValue(QStringLiteral("CHEMIN/repertoire2"), drives.b);
    store.sync();
}

void placeOnDisplay(TForm2 &form)
{
    form.setGeometry(40, 40, 760, 560);
    form.show();
}

// Lets a stopped volume answer again after `ms` whatever the window's thread does, so that a
// window held by it fails the suite's measure instead of holding the suite for good.
class ResumeLater {
public:
    ResumeLater(SlowFolder &slow, int ms)
        : m_thread([this, &slow, ms] {
            for (int waited = 0; waited < ms && !m_done; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            slow.resume();
        })
    { }
    ~ResumeLater()
    {
        m_done = true;
        m_thread.join();
    }
    ResumeLater(const ResumeLater &) = delete;
    ResumeLater &operator=(const ResumeLater &) = delete;

private:
    std::atomic<bool> m_done {false};
    std::thread m_thread;
};

void verifyNoStall(const RepaintProbe &probe)
{
    const QList<double> times = probe.duringCommand();
    QVERIFY2(times.size() >= FewestSamples, qPrintable(QString::number(times.size())));
    const double longest = *std::max_element(times.begin(), times.end());
    QVERIFY2(longest <= RepaintGoalMs,
        qPrintable(
            QStringLiteral("%1 ms in %2 resizes: %3").arg(longest).arg(times.size()).arg(describe(times))));
}

} // namespace

class TestSlowVolumeX11 : public QObject {
    Q_OBJECT

    static bool mountsHere()
    {
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable()) {
            QTest::qSkip("/dev/fuse cannot be opened here: no FUSE mount for this user", __FILE__, __LINE__);
            return false;
        }
        return PrivateMountRun::runsHere();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("runs on the private X server that its main() starts");
    }

    // A start with pane 1 stored on the slow share: the window shows at once, the list fills, and
    // holding Down over the photos leaves the window painting.
    void startsAndBrowsesASlowShare()
    {
        if (!mountsHere())
            return;
        SlowShare share;
        QVERIFY2(share.make(2000), qPrintable(share.slow ? share.slow->output() : QString()));
        storePane1(share.drives, share.folder());

        QElapsedTimer started;
        started.start();
        TForm2 form(share.drives.table);
        placeOnDisplay(form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const qint64 shownMs = started.elapsed();
        QVERIFY2(shownMs <= ShownWithinMs, qPrintable(QStringLiteral("shown after %1 ms").arg(shownMs)));
        QTRY_COMPARE_WITH_TIMEOUT(form.filtre_rep->count(), 2000, 60000);

        form.activateWindow();
        QTRY_VERIFY(form.isActiveWindow());
        form.filtre_rep->setFocus();
        FileLists::select(*form.filtre_rep, {photoName(1)}, photoName(1));
        RepaintProbe probe(form.winId());
        QVERIFY(probe.settled());
        probe.setDuringCommand(true);
        RealInput::Input held({QStringLiteral("keydown"), QStringLiteral("Down"), QStringLiteral("sleep"),
            QStringLiteral("2"), QStringLiteral("keyup"), QStringLiteral("Down")});
        QTRY_VERIFY_WITH_TIMEOUT(held.finished(), 20000);
        probe.setDuringCommand(false);
        const int reached = form.filtre_rep->currentIndex().row();
        QVERIFY2(reached > 5, qPrintable(QString::number(reached)));
        verifyNoStall(probe);
    }

    // A click on a file of the share once its server stopped answering: the window goes on painting.
    void clickOnAStoppedShare()
    {
        if (!mountsHere())
            return;
        SlowShare share;
        QVERIFY2(share.make(40), qPrintable(share.slow ? share.slow->output() : QString()));
        storePane1(share.drives, share.folder());
        TForm2 form(share.drives.table);
        placeOnDisplay(form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE_WITH_TIMEOUT(form.filtre_rep->count(), 40, 30000);
        form.activateWindow();
        QTRY_VERIFY(form.isActiveWindow());
        const QPoint row = RealInput::rowCentre(*form.filtre_rep, photoName(5));
        QVERIFY(!row.isNull());
        RepaintProbe probe(form.winId());
        QVERIFY(probe.settled());

        share.slow->stop();
        ResumeLater resume(*share.slow, 6000);
        probe.setDuringCommand(true);
        RealInput::Input click(RealInput::moveTo(row) << QStringLiteral("click") << QStringLiteral("1"));
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 3000)
            QTest::qWait(10); // the window serves its events while the volume says nothing
        probe.setDuringCommand(false);
        QTRY_VERIFY(click.finished());
        QCOMPARE(form.filtre_rep->currentIndex().row(), 4);
        verifyNoStall(probe);
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestSlowVolumeX11)
#include "tst_slowvolume_x11.moc"
