#include "platform/jobs/JobScheduler.h"

#include "platform/jobs/Job.h"
#include "platform/jobs/JobPresenter.h"

#include <QThread>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

// Often enough that the numbers move smoothly, seldom enough to cost nothing.
constexpr int RefreshMs = 50;

// The work's share of the processor against the window's thread and the X server that paints for
// it. At an equal share, a copy that keeps a core busy, beside anything else on the other one (a
// compile), left the window's thread waiting 50-250 ms for the processor after a resize. At this
// niceness the work still takes whatever the window leaves, so it runs as fast on an idle machine.
constexpr int WorkerNiceness = 10;

// On Linux a niceness set for a thread's own id holds for that thread alone. A refusal leaves the
// work at the window's share, as before: slower to answer, never wrong.
void yieldToTheWindow()
{
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), WorkerNiceness);
}

// The user's "Annuler" ended the work: the silent abort, raised once the user had asked for it.
bool stoppedByAnnuler(const Job &job, const std::exception_ptr &error)
{
    if (!job.cancelled())
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A command on files stopped part-way has still copied, moved, deleted or renamed the files
// before the one in progress, and others may have come meanwhile: the lists it reads again at
// its end must show them.
bool readsAgainWhenStopped(JobKind kind)
{
    switch (kind) {
    case JobKind::Copy:
    case JobKind::Move:
    case JobKind::Delete:
    case JobKind::Rename:
    case JobKind::Undo: return true;
    case JobKind::Convert:
    case JobKind::Save:
    case JobKind::Wallpaper:
    case JobKind::Print: return false;
    }
    return false;
}

} // namespace

JobScheduler::JobScheduler(JobPresenter &presenter)
    : m_presenter(presenter)
{
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &JobScheduler::showProgress);
    m_refreshTimer.setInterval(RefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &JobScheduler::refreshProgress);
}

JobScheduler::~JobScheduler()
{
    if (!m_thread)
        return;
    m_job->close();
    m_thread->wait();
    delete m_thread;
}

Exception JobScheduler::busyError()
{
    return Exception(QStringLiteral(
        "Une autre opération est en cours : attendez qu'elle se termine ou choisissez « Annuler »"));
}

void JobScheduler::refuseWhileBusy() const
{
    if (busy())
        throw busyError();
}

void JobScheduler::start(JobKind kind, int stepCount, Work work, std::function<void()> whenDone)
{
    refuseWhileBusy();
    m_kind = kind;
    m_job = std::make_unique<Job>(this, stepCount);
    m_job->askingChanged = [this](bool asking) { askingChanged(asking); };
    m_whenDone = std::move(whenDone);
    m_error = nullptr;
    Job *job = m_job.get();
    m_thread = QThread::create([this, job, work = std::move(work)]() mutable {
        yieldToTheWindow();
        try {
            work(*job);
        } catch (...) {
            m_error = std::current_exception();
        }
        // What the work holds for the job's time (the printer service's lease) is given back as
        // soon as it ends, before the job's end runs on the window's thread.
        work.reset();
    });
    connect(m_thread, &QThread::finished, this, &JobScheduler::workEnded, Qt::QueuedConnection);
    m_showTimer.start(m_showDelayMs);
    m_thread->start();
}

// On the window's thread, once the worker has stopped: the error box or the work's end.
void JobScheduler::workEnded()
{
    m_thread->wait();
    // The work goes with its thread, and with it what it held for the job's time.
    delete m_thread;
    m_thread = nullptr;
    m_showTimer.stop();
    m_refreshTimer.stop();
    m_presenter.closeProgress();
    // Still busy while its box shows or the lists are read again: the job ends after its end.
    const std::exception_ptr error = std::exchange(m_error, nullptr);
    const std::function<void()> whenDone = std::exchange(m_whenDone, {});
    const bool endsAsDone = !error || (stoppedByAnnuler(*m_job, error) && readsAgainWhenStopped(m_kind));
    if (!endsAsDone)
        m_presenter.report(error);
    else if (whenDone)
        runReporting(whenDone);
    m_job.reset();
    Q_EMIT finished();
    if (error)
        m_waiting.removeIf([](const Waiting &waiting) { return waiting.onlyAfterCompletion; });
    // Each waiting command may start a job of its own; the rest then wait for that one.
    while (!m_waiting.isEmpty() && !busy())
        runReporting(m_waiting.takeFirst().command);
}

void JobScheduler::runReporting(const std::function<void()> &call)
{
    try {
        call();
    } catch (...) {
        m_presenter.report(std::current_exception());
    }
}

void JobScheduler::whenIdle(std::function<void()> command)
{
    runOrWait({std::move(command), false});
}

void JobScheduler::whenCompleted(std::function<void()> command)
{
    runOrWait({std::move(command), true});
}

void JobScheduler::runOrWait(Waiting waiting)
{
    if (busy())
        m_waiting.append(std::move(waiting));
    else
        waiting.command();
}

void JobScheduler::showProgress()
{
    if (!m_job || m_presenter.showsProgress())
        return;
    Job *job = m_job.get();
    m_presenter.showProgress(m_kind, [job] { job->cancel(); });
    refreshProgress();
    m_refreshTimer.start();
}

void JobScheduler::refreshProgress()
{
    if (m_job && m_presenter.showsProgress())
        m_presenter.showState(m_job->state());
}

// While the user answers one of the job's questions, the progress window does not come up over it,
// and the half second before it shows counts again from the answer.
void JobScheduler::askingChanged(bool asking)
{
    if (asking) {
        m_showTimer.stop();
    } else if (!m_presenter.showsProgress()) {
        m_showTimer.start(m_showDelayMs);
    }
}
