#pragma once

// Runs the window's long commands as jobs, one at a time: the work on a worker thread,
// its questions to the user on the window's thread in the order the work asks them, its
// end (or its failure) on the window's thread once the work has stopped. The window's
// thread only takes input and paints meanwhile. What the user sees of it (the progress
// window after half a second, "Annuler", the error box) is the presenter's, above the
// core: the scheduler tells it when.
//
//     jobs.start(JobKind::Copy, names.size(), [=](JobProgress &progress) {
//         for (int i = 0; i < names.size(); ++i) {
//             progress.beginFile(i, names[i]);
//             CopyFileTo(from + names[i], to + names[i], progress.bytesReport());
//         }
//     }, [=] { list.update(); });

#include "platform/jobs/JobKind.h"
#include "platform/jobs/JobProgress.h"
#include "platform/jobs/JobWork.h"
#include "platform/sysutils/Exceptions.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

class QThread;
class Job;
class JobPresenter;

class JobScheduler : public QObject {
    Q_OBJECT
public:
    using Work = JobWork;

    // `presenter` shows what the user sees of the jobs; it outlives the scheduler.
    explicit JobScheduler(JobPresenter &presenter);
    // A running job is stopped after its step in progress, and waited for.
    ~JobScheduler() override;
    JobScheduler(const JobScheduler &) = delete;
    JobScheduler &operator=(const JobScheduler &) = delete;

    bool busy() const { return m_job != nullptr; }
    // Raises the error that start() raises while a job runs.
    void refuseWhileBusy() const;
    // That error: "Une autre opération est en cours...".
    static Exception busyError();

    // Runs `work` (of `stepCount` steps) on a worker thread; the work, and any service it holds for
    // the job's time, goes as soon as it ends. When it ends without a failure,
    // `whenDone` runs on the window's thread; a failure goes to the error box instead, and the
    // silent abort to nothing. "Annuler" ends a command on files (Copy, Move, Delete, Rename, Undo) as
    // if it had gone through: the files before the one in progress are done, and `whenDone`
    // reads the lists again; any other job stopped with it ends as after the silent abort.
    // Refused with an error while another job runs.
    void start(JobKind kind, int stepCount, Work work, std::function<void()> whenDone = {});

    // Runs `command` now when no job runs, else once the running job has ended (after its box or
    // its end), in the order asked: for what must follow the job however it ends, such as giving
    // back the controls that a print held. Never for a command on the selection: by the job's end
    // the user may have selected other files.
    void whenIdle(std::function<void()> command);
    // The same for what only follows from a job that went through: dropped when the running job
    // fails or is stopped with "Annuler". Never for a command on the selection either.
    void whenCompleted(std::function<void()> command);

    // How long a job runs before its progress window shows (tests make it show at once).
    int showDelayMs() const { return m_showDelayMs; }
    void setShowDelayMs(int delay) { m_showDelayMs = delay; }

Q_SIGNALS:
    // A job has ended, after its error box or `whenDone`.
    void finished();

private:
    void workEnded();
    void showProgress();
    void refreshProgress();
    void askingChanged(bool asking);
    // Runs `call`, its failure to the error box.
    void runReporting(const std::function<void()> &call);
    struct Waiting {
        std::function<void()> command;
        bool onlyAfterCompletion = false;
    };
    void runOrWait(Waiting waiting);

    JobPresenter &m_presenter;
    int m_showDelayMs = 500;
    JobKind m_kind = JobKind::Copy;
    std::unique_ptr<Job> m_job;
    QThread *m_thread = nullptr;
    std::exception_ptr m_error;
    std::function<void()> m_whenDone;
    QTimer m_showTimer;
    QTimer m_refreshTimer;
    QList<Waiting> m_waiting;
};
