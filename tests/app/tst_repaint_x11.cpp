// The window keeps painting while a long command works, seen from outside the program as a user
// sees it: another process resizes the main window by one pixel, again and again, and the X server
// tells it (XDamage) when the window has painted again. While the command's job runs, every resize
// is painted within 100 ms. A window whose thread is held is seen late by the same probe, so that
// a pass is not the probe seeing paints that the program did not make. Its main() starts a
// private X server.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/JobRunner.h"
#include "platform/graphics/PictureWriter.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/RepaintProbe.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr double RepaintGoalMs = 100;
constexpr qint64 LargeFileBytes = 2048LL * 1024 * 1024;
// Enough resizes during the job that a stall of the window would be met by one of them.
constexpr int FewestSamples = 5;

// Real bytes, not a sparse file: copying them is as long as copying a photo archive. Read back from
// the page cache a gigabyte copies in under half a second, before the progress window would show:
// two keep the job going past its showing.
bool writeLargeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(8 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 7919) >> 3);
    for (qint64 written = 0; written < LargeFileBytes; written += chunk.size())
        if (file.write(chunk) != chunk.size())
            return false;
    return true;
}

QImage largePhoto()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Holds the window's thread in turns of 250 ms for two seconds, as a command done in it would.
class HeldThread {
public:
    HeldThread()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] { QThread::msleep(250); });
        m_timer.start();
        m_clock.start();
    }
    bool holding() const { return m_clock.elapsed() < 2000; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// A folder on another file system than the test's own: the RAM disk that every Linux system
// mounts for shared memory, so that a move there copies the bytes and removes the source.
struct OtherDisk {
    QTemporaryDir dir {QStringLiteral("/dev/shm/brindlewick-repaint-XXXXXX")};

    bool isOtherThan(const QString &path) const
    {
        return dir.isValid() && QStorageInfo(dir.path()).device() != QStorageInfo(path).device();
    }
    QString file(const QString &name) const { return dir.filePath(name); }
};

// Pane 1 on drive A; pane 2 on drive B, or on `otherDisk` when it is given.
// The window reads its drives from the system's mount table, where the RAM disk is one.
struct Window : TestWindow {
    explicit Window(const OtherDisk *otherDisk = nullptr)
    {
        shownSize = {800, 600};
        openOver(nullptr, Placing::Shown, drives.a, otherDisk ? otherDisk->dir.path() : drives.b);
        list(1).update();
    }

    void select(const QString &name)
    {
        list(1).update();
        FileLists::select(list(1), {name}, name);
    }
};

} // namespace

class TestRepaintX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("runs on the private X server that its main() starts");
        // A GNOME desktop whose settings are a key file in the suite's private home, so that the
        // wallpaper's own tool runs.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    void repaintsWhileTheCommandRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("move of a 2 GB file to another disk") << "move";
        QTest::newRow("Make Walpaper of a 6000 x 4000 bitmap") << "wallpaper";
    }

    void repaintsWhileTheCommandRuns()
    {
        QFETCH(QString, command);
        const bool move = command == QLatin1String("move");
        OtherDisk otherDisk;
        Window w(move ? &otherDisk : nullptr);
        if (move)
            QVERIFY2(otherDisk.isOtherThan(w.drives.a), "no RAM disk beside pane 1's folder");
        TForm2 &form = *w.form;
        RepaintProbe probe(form.winId());
        QVERIFY(probe.settled());
        const auto boxes = ModalAnswerer::pressButton(QStringLiteral("OK"), 2);

        if (move) {
            QVERIFY(writeLargeFile(w.drives.onA(QStringLiteral("large.bmp"))));
            w.select(QStringLiteral("large.bmp"));
        } else {
            PictureWriter::save(largePhoto(), w.drives.onA(QStringLiteral("photo.bmp")));
            w.select(QStringLiteral("photo.bmp"));
        }
        QVERIFY(probe.settled());
        probe.setDuringCommand(true);
        if (move)
            QTest::keyClick(form.filtre_rep, Qt::Key_V, Qt::ControlModifier);
        else
            form.Makewallpaper1Click();
        QVERIFY(form.jobs().busy());
        // The progress window shows after its usual delay, so that its showing falls among the resizes.
        QString cancelText;
        QStringList bytesShown;
        while (form.jobs().busy()) {
            QTest::qWait(10); // samples the progress window as the job runs, 100 times a second
            if (QWidget *progress = JobWait::progressWindow()) {
                if (auto *cancel = progress->findChild<QAbstractButton *>(QStringLiteral("cancelButton")))
                    cancelText = cancel->text();
                auto *bytes = progress->findChild<QLabel *>(QStringLiteral("bytesLabel"));
                if (bytes && bytes->isVisible() && !bytesShown.contains(bytes->text()))
                    bytesShown << bytes->text();
            }
        }
        probe.setDuringCommand(false);

        QVERIFY2(boxes->seenTexts().isEmpty(), qPrintable(boxes->seenTexts().join(QLatin1Char('\n'))));
        if (move) {
            // The move showed its bytes going across, and ended with the whole file there alone.
            QCOMPARE(cancelText, QStringLiteral("Annuler"));
            QVERIFY2(bytesShown.size() >= 2, qPrintable(bytesShown.join(QStringLiteral(" | "))));
            const QString whole = QLocale(QLocale::French).toString(double(LargeFileBytes >> 20), 'f', 1);
            QVERIFY2(bytesShown.last().endsWith(QStringLiteral(" sur ") + whole + QStringLiteral(" Mo")),
                qPrintable(bytesShown.last()));
            QCOMPARE(QFileInfo(otherDisk.file(QStringLiteral("large.bmp"))).size(), LargeFileBytes);
            QVERIFY(!QFileInfo::exists(w.drives.onA(QStringLiteral("large.bmp"))));
        }
        const QList<double> times = probe.duringCommand();
        QVERIFY2(times.size() >= FewestSamples, qPrintable(QString::number(times.size())));
        const double longest = *std::max_element(times.begin(), times.end());
        QVERIFY2(longest <= RepaintGoalMs,
            qPrintable(QStringLiteral("%1 ms in %2 resizes: %3")
                           .arg(longest)
                           .arg(times.size())
                           .arg(describe(times))));
    }

    // The same probe on a window whose thread is held: the stall shows.
    void probeSeesAHeldWindow()
    {
        Window w;
        RepaintProbe probe(w.form->winId());
        QVERIFY(probe.settled());
        probe.setDuringCommand(true);
        {
            HeldThread held;
            while (held.holding())
                QTest::qWait(10); // the window serves its events while the thread holds
        }
        probe.setDuringCommand(false);
        const QList<double> times = probe.duringCommand();
        QVERIFY(!times.isEmpty());
        QVERIFY(*std::max_element(times.begin(), times.end()) > RepaintGoalMs);
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestRepaintX11)
#include "tst_repaint_x11.moc"
