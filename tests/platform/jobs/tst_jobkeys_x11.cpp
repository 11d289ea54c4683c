// Keys typed in the main window while a job runs and its progress window shows, with real
// input on a private X server under a real window manager: the keyboard is driven by
// xdotool from outside the program, and the window manager decides where the focus goes
// when the progress window maps. Its main() starts a private X server.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/JobRunner.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tools/EnlargedView.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

using namespace TestFiles;

// A job of two steps that waits between them until the test lets it go: as long as the test
// needs, and no longer. "Annuler" chosen meanwhile stops it before its second step.
struct HeldJob {
    struct Shared {
        QSemaphore gate;
        std::atomic<int> stepsDone = 0;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    explicit HeldJob(JobRunner &jobs)
    {
        jobs.start(JobKind::Copy, 2, [shared = shared](JobProgress &progress) {
            progress.beginFile(0, QStringLiteral("p1.jpg"));
            shared->gate.acquire();
            ++shared->stepsDone;
            progress.beginFile(1, QStringLiteral("p2.jpg"));
            ++shared->stepsDone;
        });
    }
    // A test that fails part-way still lets the work end, or the window would wait for it forever.
    ~HeldJob() { letGo(); }
    void letGo()
    {
        if (!m_letGo)
            shared->gate.release();
        m_letGo = true;
    }

private:
    bool m_letGo = false;
};

using RealInput::Input;

// Keys as a user types them, each pressed and let go.
bool typeKeys(const QStringList &keys)
{
    Input input(QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
    return QTest::qWaitFor([&] { return input.finished(); }, 10000);
}

using JobWait::progressWindow;

struct Window : TestWindow {
    Window()
    {
        drives.dir.makeImage(QStringLiteral("A/a.jpg"), TestDir::pattern(40, 30));
        drives.dir.makeImage(QStringLiteral("A/b.jpg"), TestDir::pattern(30, 40));
        drives.dir.makeImage(QStringLiteral("B/z.jpg"), TestDir::pattern(20, 20));
        open(Placing::OnDisplay);
        if (QTest::currentTestFailed())
            return;
        form->Warning->setChecked(false);
        FileLists::clickItem(list(1), QStringLiteral("a.jpg"));
        list(1).setFocus();
        QTRY_VERIFY(list(1).hasFocus());
        // The progress window shows as soon as a job starts.
        form->jobs().setShowDelayMs(0);
    }

    // Waits until the job's progress window is on the screen and the window manager has had
    // the time to give it the focus, as it did.
    void progressShows()
    {
        QTRY_VERIFY(progressWindow());
        QVERIFY(QTest::qWaitForWindowExposed(progressWindow()));
        QTest::qWait(400); // time for the window manager to move the focus: no event comes when it does not
    }
};

} // namespace

class TestJobKeysX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("runs on the private X server that its main() starts");
    }

    // Return and Escape open and close the enlarged view as they do without a job, and the job
    // goes on to its end: the progress window never had the keyboard.
    void keysStayWithTheMainWindow()
    {
        Window w;
        TForm2 &form = *w.form;
        HeldJob job(form.jobs());
        w.progressShows();
        QVERIFY(form.isActiveWindow());
        QVERIFY(form.filtre_rep->hasFocus());

        QVERIFY(typeKeys({QStringLiteral("Return")}));
        QTRY_VERIFY(w.viewShown());
        QVERIFY(typeKeys({QStringLiteral("Escape")}));
        QTRY_VERIFY(!w.viewShown());
        QVERIFY(form.jobs().busy());

        job.letGo();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(job.shared->stepsDone.load(), 2);
    }

    // A command typed meanwhile gets the answer at once, and a delete asked with Shift or Ctrl
    // deletes nothing later, whatever is then selected.
    void commandsTypedDuringTheJobAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Ctrl+C") << "ctrl+c";
        QTest::newRow("Delete") << "Delete";
        QTest::newRow("Shift+Delete") << "shift+Delete";
        QTest::newRow("Ctrl+Delete") << "ctrl+Delete";
    }

    void commandsTypedDuringTheJobAreRefusedAtOnce()
    {
        QFETCH(QString, key);
        Window w;
        TForm2 &form = *w.form;
        HeldJob job(form.jobs());
        w.progressShows();
        const auto boxes = ModalAnswerer::pressButton(QStringLiteral("OK"));
        QVERIFY(typeKeys({key}));
        QTRY_COMPARE(boxes->answered(), 1);
        QVERIFY2(boxes->seenTexts().value(0).startsWith(QStringLiteral("Une autre opération est en cours")),
            qPrintable(boxes->seenTexts().value(0)));
        QVERIFY(form.jobs().busy());
        // The user goes on to the next file, then the job ends.
        QTRY_VERIFY(form.filtre_rep->hasFocus());
        QVERIFY(typeKeys({QStringLiteral("Down")}));
        QTRY_COMPARE(form.filtre_rep->fileName(), w.drives.onA(QStringLiteral("b.jpg")));
        job.letGo();
        QVERIFY(JobWait::ended(form));
        QTest::qWait(100); // a box after the job's end would come now: awaited so none does
        QCOMPARE(boxes->answered(), 1);
        QCOMPARE(job.shared->stepsDone.load(), 2);
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "b.jpg"}));
        QCOMPARE(filesIn(w.drives.b), QStringList({"z.jpg"}));
    }

    // The user who clicks "Annuler" still stops the job.
    void annulerAnswersAClick()
    {
        Window w;
        TForm2 &form = *w.form;
        HeldJob job(form.jobs());
        w.progressShows();
        auto *cancel = progressWindow()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        const QPoint centre = cancel->mapToGlobal(cancel->rect().center());
        Input click({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(click.finished(), 10000);
        job.letGo();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(job.shared->stepsDone.load(), 1);
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestJobKeysX11)
#include "tst_jobkeys_x11.moc"
