// The job runner: work on a worker thread while the window's thread turns, questions
// answered on the window's thread in the work's order, failures in the error box,
// "Annuler" between steps, and one job at a time.

#include "platform/jobs/JobRunner.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

// Waits by turning this thread's event loop, so questions, error boxes and ends that the runner
// hands to the window's thread can run meanwhile; a plain sleep here would leave a job that asks
// something stuck. A job that does not end gives false after 20 seconds instead of hanging the
// test.
bool waitUntilIdle(const JobRunner &runner)
{
    return QTest::qWaitFor([&] { return !runner.busy(); }, 20000);
}

// Searches afresh on each call, by object name among the visible top-level widgets, so a window
// that is closed or merely hidden gives null. That lets the same call serve to wait for the window
// and to check that it has gone.
QWidget *progressWindow()
{
    const auto all = QApplication::topLevelWidgets();
    for (QWidget *widget : all)
        if (widget->objectName() == QLatin1String("ProgressWindow") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

// Each test makes its own window and runner, and the work captures the test's locals by reference.
// The job must therefore have ended before those locals go: the tests wait until the runner is
// idle, and the last one destroys the runner instead.
class TestJobRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The worker blocks on a semaphore that only a timer of the window's thread releases, so the
    // job can end only if that thread's events run during it. Work run in place by start() would
    // block there for ever.
    void workRunsOffTheWindowsThreadWhileItTurns()
    {
        QWidget window;
        JobRunner runner(&window);
        QSemaphore release;
        // Atomic because the worker writes it; doneThread can be a plain pointer, as the end is
        // expected on the thread that reads it.
        std::atomic<QThread *> workThread = nullptr;
        QThread *doneThread = nullptr;
        runner.start(
            JobKind::Copy, 1,
            [&](JobProgress &) {
                workThread = QThread::currentThread();
                release.acquire(); // held until the window's thread has turned
            },
            [&] { doneThread = QThread::currentThread(); });
        QVERIFY(runner.busy());
        bool turned = false;
        QTimer::singleShot(10, [&] {
            turned = true;
            release.release();
        });
        QVERIFY(waitUntilIdle(runner));
        QVERIFY(turned);
        QVERIFY(workThread.load() != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
    }

    void questionsAreAskedInOrderOnTheWindowsThread()
    {
        QWidget window;
        JobRunner runner(&window);
        QStringList asked;
        QList<bool> answers;
        QThread *askedOn = nullptr;
        // In place before the job starts: each question opens a modal box, which holds the
        // window's thread until a button is pressed.
        const auto answer = ModalAnswerer::pressButtons({"OK", "Annuler", "OK"});
        runner.start(JobKind::Delete, 3, [&](JobProgress &progress) {
            for (int i = 0; i < 3; ++i) {
                progress.beginFile(i, QString::number(i));
                // The worker waits in ask() for the lambda's result, so the next question cannot
                // overtake this one. The two lists need no lock: only the worker appends to
                // answers, only the window's thread to asked, and both are read after the job has
                // ended.
                answers << progress.ask([&, i] {
                    askedOn = QThread::currentThread();
                    asked << QString::number(i);
                    return QMessageBox::question(
                               nullptr, {}, QString::number(i), QMessageBox::Ok | QMessageBox::Cancel)
                        == QMessageBox::Ok;
                });
            }
        });
        QVERIFY(waitUntilIdle(runner));
        QCOMPARE(asked, (QStringList {"0", "1", "2"}));
        // "Annuler" in a question's own box is just that question's answer, false, and does not
        // stop the job: the third question still comes and gets true.
        QCOMPARE(answers, (QList<bool> {true, false, true}));
        QCOMPARE(askedOn, QThread::currentThread());
    }

    void failuresReachTheErrorBoxAndSkipTheEnd_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("inQuestion");
        QTest::newRow("error in the work") << false << false;
        QTest::newRow("error in a question") << false << true;
        QTest::newRow("silent abort") << true << false;
    }

    void failuresReachTheErrorBoxAndSkipTheEnd()
    {
        QFETCH(bool, silent);
        QFETCH(bool, inQuestion);
        QWidget window;
        JobRunner runner(&window);
        bool ended = false;
        bool afterQuestion = false;
        const auto answer = ModalAnswerer::pressButton(QStringLiteral("OK"));
        runner.start(
            JobKind::Copy, 1,
            [&](JobProgress &progress) {
                const auto fail = [&] {
                    if (silent)
                        throw EAbort(QStringLiteral("x"));
                    throw EInOutError(QStringLiteral("Disque plein"), 28);
                };
                // An exception thrown on the window's thread has to come back out of
                // onWindowThread() in the worker. If it were lost on the way, the work would go on
                // and set afterQuestion.
                if (inQuestion)
                    progress.onWindowThread(fail);
                else
                    fail();
                afterQuestion = true;
            },
            [&] { ended = true; });
        QVERIFY(waitUntilIdle(runner));
        QVERIFY(!ended);
        QVERIFY(!afterQuestion);
        if (silent) {
            QCOMPARE(answer->answered(), 0);
        } else {
            // Waited for, since the box may be answered only after busy() has turned false. The
            // text also gains a full stop: "Disque plein" is shown as "Disque plein."
            QTRY_COMPARE(answer->answered(), 1);
            QCOMPARE(answer->seenTexts(), QStringList {QStringLiteral("Disque plein.")});
        }
    }

    void aSecondJobIsRefusedWhileOneRuns()
    {
        QWidget window;
        JobRunner runner(&window);
        QSemaphore release;
        // Held by the semaphore, so the second start() is sure to meet a running job.
        runner.start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
        bool secondRan = false;
        try {
            // The refusal is an exception thrown by start() itself, on the caller's thread, and
            // the refused work is not kept for later: secondRan is still false once the first job
            // has ended.
            runner.start(JobKind::Move, 1, [&](JobProgress &) { secondRan = true; });
            QFAIL("a second job started");
        } catch (const Exception &error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Une autre opération est en cours")));
        }
        release.release();
        QVERIFY(waitUntilIdle(runner));
        QVERIFY(!secondRan);
        // Once the first has ended, the next starts.
        runner.start(JobKind::Move, 1, [&](JobProgress &) { secondRan = true; });
        QVERIFY(waitUntilIdle(runner));
        QVERIFY(secondRan);
    }

    // What waits for a job runs once it has ended, in the order asked; what only follows from a job
    // that went through is dropped when it failed or was stopped.
    void waitingCommandsRunByHowTheJobEnded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("ran");
        // The three commands are asked as idle, completed, idle again. A job that fails or is
        // stopped drops the middle one and leaves the other two in their order.
        QTest::newRow("completed") << "completed" << QStringList {"idle", "completed", "idle again"};
        QTest::newRow("Annuler") << "Annuler" << QStringList {"idle", "idle again"};
        QTest::newRow("failure") << "failure" << QStringList {"idle", "idle again"};
    }

    void waitingCommandsRunByHowTheJobEnded()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, ran);
        QWidget window;
        JobRunner runner(&window);
        const auto answer = ModalAnswerer::pressButton(QStringLiteral("OK"));
        QSemaphore release;
        runner.start(JobKind::Delete, 1, [&](JobProgress &) {
            release.acquire();
            // The stop is played by an EAbort thrown from the work; no button is clicked.
            if (ending == QLatin1String("Annuler"))
                throw EAbort(QStringLiteral("x"));
            if (ending == QLatin1String("failure"))
                throw EInOutError(QStringLiteral("Disque plein"), 28);
        });
        QStringList order;
        // The worker is still held at the semaphore, so all three commands are queued before the
        // job can end; the empty list checked below shows that none ran early.
        runner.whenIdle([&] { order << QStringLiteral("idle"); });
        runner.whenCompleted([&] { order << QStringLiteral("completed"); });
        runner.whenIdle([&] { order << QStringLiteral("idle again"); });
        QVERIFY(order.isEmpty());
        release.release();
        QVERIFY(waitUntilIdle(runner));
        QTRY_COMPARE(order, ran);
        // With no job running, both act at once.
        order.clear();
        // No event runs between this call and the comparison, so the command has to run inside
        // whenCompleted() itself. It does so after the failed and stopped rows too: an earlier
        // job's ending does not count against a new command.
        runner.whenCompleted([&] { order << QStringLiteral("completed"); });
        QCOMPARE(order, QStringList {QStringLiteral("completed")});
    }

    // A command on files stopped part-way ends as one that went through: what it has done is on
    // disk, and its end reads the lists again. The other jobs end as after the silent abort.
    void annulerStopsBetweenSteps_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("endRuns");
        QTest::newRow("copy") << int(JobKind::Copy) << true;
        QTest::newRow("move") << int(JobKind::Move) << true;
        QTest::newRow("delete") << int(JobKind::Delete) << true;
        QTest::newRow("rename") << int(JobKind::Rename) << true;
        QTest::newRow("conversion") << int(JobKind::Convert) << false;
        QTest::newRow("print") << int(JobKind::Print) << false;
    }

    void annulerStopsBetweenSteps()
    {
        QFETCH(int, kind);
        QFETCH(bool, endRuns);
        QWidget window;
        window.show();
        JobRunner runner(&window);
        runner.setShowDelayMs(0);
        // At 5 ms a step the whole job takes at least 5 seconds, so the click comes well before
        // its end, yet a job that ignored the click would still finish within the 20 seconds of
        // waitUntilIdle() and fail on the checks, not on the time.
        constexpr int Steps = 1000;
        std::atomic<int> finishedSteps = 0;
        bool ended = false;
        runner.start(
            JobKind(kind), Steps,
            [&](JobProgress &progress) {
                for (int i = 0; i < Steps; ++i) {
                    progress.beginFile(i, QStringLiteral("f%1.jpg").arg(i));
                    QThread::msleep(5);
                    ++finishedSteps;
                }
            },
            [&] { ended = true; });
        QVERIFY(QTest::qWaitFor([] { return progressWindow() != nullptr; }));
        QWidget *shown = progressWindow();
        QVERIFY(!shown->isModal()); // browsing goes on meanwhile
        QTRY_VERIFY(shown->findChild<QLabel *>(QStringLiteral("countLabel"))
                        ->text()
                        .endsWith(QStringLiteral(" sur 1000")));
        // Some steps must be done before the click, so that the job is stopped part-way and not
        // before it began.
        QTRY_VERIFY(finishedSteps > 2);
        const auto buttons = shown->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Annuler"));
        // The click only asks for the stop: the step in hand runs to its end, and the work is left
        // at its next beginFile().
        buttons.first()->click();
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        QVERIFY(waitUntilIdle(runner));
        QCOMPARE(ended, endRuns);
        QCOMPARE(noBox->answered(), 0); // stopping is silent
        QVERIFY(finishedSteps < Steps);
        // Checked without waiting: the progress window must be gone by the time busy() turns
        // false.
        QVERIFY(!progressWindow());
    }

    // The show delay is left at its default here, unlike in the tests that set it to 0, and the 50
    // ms of work must stay below it.
    void shortWorkShowsNoProgressWindow()
    {
        QWidget window;
        JobRunner runner(&window);
        bool shown = false;
        QTimer poll;
        // Keeps a sighting once made, as the window could be gone again at the next look. With a
        // look every 5 ms, the job gets about ten.
        QObject::connect(&poll, &QTimer::timeout, [&] { shown = shown || progressWindow(); });
        poll.start(5);
        runner.start(JobKind::Copy, 1, [](JobProgress &) { QThread::msleep(50); });
        QVERIFY(waitUntilIdle(runner));
        QVERIFY(!shown);
    }

    // The progress window's own keys, for the user who has put the focus there: Return, which
    // the user types to open a picture, is no "Annuler"; Escape and Space on the button are.
    void theProgressWindowsOwnKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onTheButton");
        QTest::addColumn<bool>("stops");
        QTest::newRow("Return") << int(Qt::Key_Return) << false << false;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << false << false;
        QTest::newRow("Return on the button") << int(Qt::Key_Return) << true << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false << true;
        QTest::newRow("Space on the button") << int(Qt::Key_Space) << true << true;
    }

    // The worker is held between its two steps while the key is sent, so secondStep tells whether
    // the key cancelled. With Escape, beginFile(1) does not return and secondStep stays false;
    // with Return it becomes true.
    void theProgressWindowsOwnKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, onTheButton);
        QFETCH(bool, stops);
        QWidget window;
        window.show();
        JobRunner runner(&window);
        runner.setShowDelayMs(0);
        QSemaphore release;
        std::atomic<bool> secondStep = false;
        runner.start(JobKind::Copy, 2, [&](JobProgress &progress) {
            progress.beginFile(0, QStringLiteral("a.jpg"));
            release.acquire();
            progress.beginFile(1, QStringLiteral("b.jpg"));
            secondStep = true;
        });
        QTRY_VERIFY(progressWindow());
        QWidget *progress = progressWindow();
        QWidget *target = progress;
        if (onTheButton) {
            target = progress->findChild<QAbstractButton *>(QStringLiteral("cancelButton"));
            target->setFocus();
        }
        // The key goes to the widget given, which separates a key typed at the window from one
        // typed at its button. It is handled before the call returns, so a cancel is in place when
        // the worker is let go on the next line.
        QTest::keyClick(target, Qt::Key(key));
        release.release();
        QVERIFY(waitUntilIdle(runner));
        QCOMPARE(secondStep.load(), !stops);
    }

    void theWindowGoingStopsAJobWaitingForAnAnswer()
    {
        // Held by pointers so that the runner can be destroyed in the middle of its job, at a
        // moment the test chooses.
        auto window = std::make_unique<QWidget>();
        auto runner = std::make_unique<JobRunner>(window.get());
        std::atomic<bool> asking = false;
        std::atomic<bool> aborted = false;
        runner->start(JobKind::Rename, 1, [&](JobProgress &progress) {
            asking = true;
            try {
                progress.onWindowThread([] {});
            } catch (const EAbort &) {
                aborted = true;
            }
        });
        // The question is on its way but the window's thread never takes it: no event runs here.
        while (!asking.load())
            QThread::msleep(1);
        // The flag is set just before the call, so this leaves the worker time to get into
        // onWindowThread() and wait there.
        QThread::msleep(20);
        // Destroying the runner has to wake the waiting worker with an EAbort and see the work out
        // before it returns: aborted is read straight after, and the work still refers to this
        // test's locals.
        runner.reset(); // must not wait for ever
        QVERIFY(aborted.load());
    }
};

BRINDLEWICK_TEST_MAIN(TestJobRunner)
#include "tst_jobrunner.moc"
