#include "platform/graphics/DecodePool.h"

#include <algorithm>

namespace {

// QThreadPool runs higher numbers first.
constexpr int ShownPriority = 1;
constexpr int NeighbourPriority = 0;

} // namespace

DecodePool::DecodePool(int threads)
{
    // Two panes' neighbours and the picture shown beside them; more threads only take memory.
    // A new pool starts with as many threads as the processors run.
    constexpr int MostThreads = 4;
    threads = std::max(threads > 0 ? threads : std::min(m_threads.maxThreadCount(), MostThreads), 2);
    m_threads.setMaxThreadCount(threads);
    m_neighbourThreads = threads - 1;
}

DecodePool::~DecodePool()
{
    waitForDone();
}

void DecodePool::start(Priority priority, std::function<void()> work)
{
    if (priority == Priority::Shown) {
        m_threads.start(std::move(work), ShownPriority);
        return;
    }
    std::unique_lock lock(m_mutex);
    m_neighbours.push_back(std::move(work));
    startNeighbours(lock);
}

// Hands queued neighbour work to the threads while fewer than all of them run such work.
void DecodePool::startNeighbours(std::unique_lock<std::mutex> &lock)
{
    while (!m_neighbours.empty() && m_neighboursRunning < m_neighbourThreads) {
        std::function<void()> work = std::move(m_neighbours.front());
        m_neighbours.pop_front();
        ++m_neighboursRunning;
        m_threads.start(
            [this, work = std::move(work)] {
                work();
                std::unique_lock done(m_mutex);
                --m_neighboursRunning;
                startNeighbours(done);
                m_idle.notify_all();
            },
            NeighbourPriority);
    }
    Q_UNUSED(lock);
}

void DecodePool::waitForDone()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_neighbours.empty() && m_neighboursRunning == 0; });
    }
    m_threads.waitForDone();
}
