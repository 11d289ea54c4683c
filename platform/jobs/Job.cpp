#include "platform/jobs/Job.h"

#include "platform/sysutils/Exceptions.h"

#include <QMetaObject>
#include <QObject>
#include <memory>

namespace {

EAbort cancelledError()
{
    return EAbort(QStringLiteral("Opération annulée"));
}

} // namespace

// A question on its way to the window's thread and, once run, its outcome.
struct Job::Question {
    std::function<void()> call;
    bool answered = false;
    // The worker stopped waiting (the window is going): the call's captures are gone.
    bool abandoned = false;
    std::exception_ptr error;
};

Job::Job(QObject *windowSide, int stepCount)
    : m_windowSide(windowSide)
{
    m_state.count = stepCount;
}

void Job::beginFile(int index, const QString &name)
{
    if (cancelled())
        throw cancelledError();
    QMutexLocker lock(&m_mutex);
    m_state.index = index;
    m_state.name = name;
    m_state.bytesDone = m_state.bytesTotal = -1;
}

void Job::bytesDone(qint64 done, qint64 total)
{
    QMutexLocker lock(&m_mutex);
    m_state.bytesDone = done;
    m_state.bytesTotal = total;
}

bool Job::cancelled() const
{
    return m_cancelled.load();
}

Job::State Job::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

void Job::cancel()
{
    m_cancelled = true;
}

void Job::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    m_cancelled = true;
    m_answered.wakeAll();
}

void Job::onWindowThread(const std::function<void()> &call)
{
    auto question = std::make_shared<Question>();
    question->call = call;
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        throw cancelledError();
    // Queued to the window side: when it is deleted first, the question is dropped, and close()
    // has already woken the wait below.
    QMetaObject::invokeMethod(
        m_windowSide,
        [this, question] {
            {
                QMutexLocker abandonLock(&m_mutex);
                if (question->abandoned)
                    return;
            }
            if (askingChanged)
                askingChanged(true);
            try {
                question->call();
            } catch (...) {
                question->error = std::current_exception();
            }
            if (askingChanged)
                askingChanged(false);
            QMutexLocker answerLock(&m_mutex);
            question->answered = true;
            m_answered.wakeAll();
        },
        Qt::QueuedConnection);
    while (!question->answered && !m_closed)
        m_answered.wait(&m_mutex);
    if (!question->answered) {
        question->abandoned = true;
        throw cancelledError();
    }
    if (question->error)
        std::rethrow_exception(question->error);
}
