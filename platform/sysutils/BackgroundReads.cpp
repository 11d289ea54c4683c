#include "platform/sysutils/BackgroundReads.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>
#include <algorithm>

namespace {

// Enough workers for each pane's folder list, file list and the drive table many times over, so that
// reads held up on a stopped volume do not keep the others waiting.
constexpr int Workers = 32;

// An answer this quick is a small local folder's: it costs nothing of the patience of a turn.
constexpr int FreeAnswerMs = 5;

// How long the owner waits, when it goes, for reads that are about to end.
constexpr int ParkMs = 200;

} // namespace

BackgroundReads::BackgroundReads()
    : m_pool(new QThreadPool)
    , m_patienceLeftMs(QuickAnswerMs)
{
    m_pool->setMaxThreadCount(Workers);
    // A worker's thread stays for the next read instead of being made again for each folder.
    m_pool->setExpiryTimeout(60000);
}

BackgroundReads::~BackgroundReads()
{
    // A read held up by a stopped volume would keep the program from ending: it is left behind
    // (its reply goes nowhere), and the process's end takes its thread.
    if (m_pool->waitForDone(ParkMs))
        delete m_pool;
}

void BackgroundReads::post(std::function<void()> work)
{
    m_pool->start(QRunnable::create(std::move(work)));
}

bool BackgroundReads::waitForQuickAnswer(const ReadOutcome &outcome)
{
    QElapsedTimer waited;
    waited.start();
    const bool finished = outcome.waitFor(m_patienceLeftMs);
    // A small folder's answer costs nothing of the patience; a large one's, or one that did not
    // come, leaves the other reads of this turn less or no wait at all.
    const int spent = int(waited.elapsed());
    if (finished && spent < FreeAnswerMs)
        return true;
    m_patienceLeftMs = finished ? std::max(0, m_patienceLeftMs - spent) : 0;
    if (!m_patienceRenewing) {
        m_patienceRenewing = true;
        QMetaObject::invokeMethod(
            &m_turns,
            [this] {
                m_patienceLeftMs = QuickAnswerMs;
                m_patienceRenewing = false;
            },
            Qt::QueuedConnection);
    }
    return finished;
}

struct ReadReply::Sender::Channel {
    std::mutex mutex;
    QObject *receiver = nullptr;
};

ReadReply::ReadReply(QObject *receiver)
{
    m_sender.m_channel = std::make_shared<Sender::Channel>();
    m_sender.m_channel->receiver = receiver;
}

ReadReply::~ReadReply()
{
    const std::lock_guard lock(m_sender.m_channel->mutex);
    m_sender.m_channel->receiver = nullptr;
}

// Posted under the lock: the receiver cannot go between the check and the post, and a call
// posted to it goes with it.
void ReadReply::Sender::send(std::function<void()> apply) const
{
    const std::lock_guard lock(m_channel->mutex);
    if (m_channel->receiver)
        QMetaObject::invokeMethod(m_channel->receiver, std::move(apply), Qt::QueuedConnection);
}

void ReadOutcome::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
}

bool ReadOutcome::finished() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

bool ReadOutcome::waitFor(int ms) const
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; });
}
