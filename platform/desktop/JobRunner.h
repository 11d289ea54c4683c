#pragma once

// Runs the window's long commands as jobs, one at a time: the work on a worker thread,
// its questions to the user and its error box on the window's thread, in the order the
// work asks them. The window's thread only takes input and paints meanwhile. After half
// a second the job's progress window shows; "Annuler" stops the work after the step in
// progress.
//
//     jobs.start(JobKind::Copy, names.size(), [=](JobProgress &progress) {
//         for (int i = 0; i < names.size(); ++i) {
//             progress.beginFile(i, names[i]);
//             CopyFileTo(from + names[i], to + names[i], progress.bytesReport());
//         }
//     }, [=] { list.update(); });

#include "platform/jobs/JobProgress.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QThread;
class QWidget;
class Job;
class JobWindow;

// What a job does, as its progress window names it.
enum class JobKind { Copy, Move, Delete, Rename, Convert, Save, Wallpaper, Print, Undo };

class JobRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobProgress &)>;

    // The progress window and every question belong to `window`.
    explicit JobRunner(QWidget *window);
    // A running job is stopped after its step in progress, and waited for.
    ~JobRunner() override;

    bool busy() const { return m_job != nullptr; }
    // Raises the error that start() raises while a job runs: for a command that is no job but uses
    // what a job may be using (the printer service), before it asks anything.
    void refuseWhileBusy() const;

    // Runs `work` (of `stepCount` steps) on a worker thread. When it ends without a failure,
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
    struct Waiting {
        std::function<void()> command;
        bool onlyAfterCompletion = false;
    };
    void runOrWait(Waiting waiting);

    QPointer<QWidget> m_window;
    int m_showDelayMs = 500;
    JobKind m_kind = JobKind::Copy;
    std::unique_ptr<Job> m_job;
    QThread *m_thread = nullptr;
    std::exception_ptr m_error;
    std::function<void()> m_whenDone;
    QTimer m_showTimer;
    QTimer m_refreshTimer;
    QPointer<JobWindow> m_progressWindow;
    QList<Waiting> m_waiting;
};
