// The core's job scheduler on its own, with no widget and no QApplication: a job's question
// and its end on the thread that made the scheduler, and what the user is shown of it told
// to the presenter in the order it happens.

#include "platform/jobs/JobPresenter.h"
#include "platform/jobs/JobScheduler.h"
#include "platform/sysutils/Exceptions.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

// Writes down every call of the scheduler, as the window side would receive it.
class RecordingPresenter final : public JobPresenter {
public:
    QStringList calls;
    std::function<void()> cancel;
    QThread *callThread = nullptr;

    void showProgress(JobKind kind, std::function<void()> cancelJob) override
    {
        note(kind == JobKind::Copy ? QStringLiteral("show Copy") : QStringLiteral("show"));
        cancel = std::move(cancelJob);
        m_shown = true;
    }
    bool showsProgress() const override { return m_shown; }
    void showState(const Job::State &state) override
    {
        // The refresh comes every few milliseconds: a state is written down when it changes.
        const QString call
            = QStringLiteral("state %1 of %2 %3").arg(state.index).arg(state.count).arg(state.name);
        if (calls.isEmpty() || calls.last() != call)
            note(call);
    }
    void closeProgress() override
    {
        note(QStringLiteral("close"));
        m_shown = false;
    }
    void report(const std::exception_ptr &error) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const Exception &e) {
            note(QStringLiteral("report ") + e.message());
        }
    }

private:
    void note(const QString &call)
    {
        callThread = QThread::currentThread();
        calls << call;
    }
    bool m_shown = false;
};

} // namespace

class TestJobScheduler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The question runs on the scheduler's thread while the worker waits for its answer; the
    // failure that follows is reported after the progress window has gone, and only then does
    // the job end; a second job meanwhile is refused with the busy error.
    void aJobsQuestionAndFailureReachTheWindowSideInOrder()
    {
        RecordingPresenter presenter;
        JobScheduler scheduler(presenter);
        scheduler.setShowDelayMs(0);
        QSemaphore shown;
        // The worker must not wait for ever when a check fails before it is let go.
        auto release = qScopeGuard([&] { shown.release(); });
        QThread *askedOn = nullptr;
        scheduler.start(JobKind::Copy, 2, [&](JobProgress &progress) {
            progress.beginFile(0, QStringLiteral("a.jpg"));
            shown.acquire();
            const int answer = progress.ask([&] {
                askedOn = QThread::currentThread();
                return 42;
            });
            throw Exception(QStringLiteral("answer %1").arg(answer));
        });
        QVERIFY(scheduler.busy());
        QString refusal;
        try {
            scheduler.start(JobKind::Move, 1, [](JobProgress &) {});
        } catch (const Exception &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, JobScheduler::busyError().message());
        QTRY_VERIFY(presenter.calls.contains(QStringLiteral("state 0 of 2 a.jpg")));
        shown.release();
        release.dismiss();
        QSignalSpy finished(&scheduler, &JobScheduler::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(askedOn, QThread::currentThread());
        QCOMPARE(presenter.callThread, QThread::currentThread());
        // The window may have shown the state before the first step began: only the order counts.
        QCOMPARE(presenter.calls.first(), QStringLiteral("show Copy"));
        QCOMPARE(presenter.calls.mid(presenter.calls.size() - 3),
            QStringList({QStringLiteral("state 0 of 2 a.jpg"), QStringLiteral("close"),
                QStringLiteral("report answer 42")}));
        QVERIFY(!scheduler.busy());
    }

    // The "Annuler" handed to the presenter stops the work between its steps; a command on files
    // then ends as one that went through, with no box.
    void thePresentersAnnulerStopsBetweenSteps()
    {
        RecordingPresenter presenter;
        JobScheduler scheduler(presenter);
        scheduler.setShowDelayMs(0);
        QSemaphore cancelled;
        auto release = qScopeGuard([&] { cancelled.release(); });
        std::atomic<bool> secondStep = false;
        bool done = false;
        scheduler.start(
            JobKind::Delete, 2,
            [&](JobProgress &progress) {
                progress.beginFile(0, QStringLiteral("a.jpg"));
                cancelled.acquire();
                progress.beginFile(1, QStringLiteral("b.jpg"));
                secondStep = true;
            },
            [&] { done = true; });
        QTRY_VERIFY(presenter.cancel);
        presenter.cancel();
        cancelled.release();
        release.dismiss();
        QTRY_VERIFY(!scheduler.busy());
        QVERIFY(!secondStep.load());
        QVERIFY(done);
        QCOMPARE(presenter.calls.last(), QStringLiteral("close"));
    }
};

QTEST_GUILESS_MAIN(TestJobScheduler)
#include "tst_jobscheduler.moc"
