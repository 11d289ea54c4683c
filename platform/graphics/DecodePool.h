#pragma once

// The threads that decode pictures off the window's thread, made once by the program and handed
// to whoever decodes: the panes' read-ahead, their loads of the selected file, the print
// preview's reduction of a large picture. Work for the picture shown goes first: it overtakes
// work for the neighbours that is still queued, and the neighbours never take the last thread,
// so a decode for the picture shown never waits for one of theirs to end.
//
// Every piece of work given is run, none is dropped: whoever gives work waits for it as it sees
// fit (the read-ahead empties its own queue before waiting). Commands do not run here: they are
// jobs.

#include <QThreadPool>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class DecodePool {
public:
    enum class Priority {
        Shown, // the picture the user looks at, or its page
        Neighbour, // pictures the user may look at next
    };

    // At least two threads: one is always left for the picture shown. 0: a few, as the
    // processors allow (decodes are large, and the window's own work needs the processor too).
    explicit DecodePool(int threads = 0);
    // Waits for every piece of work given, queued ones included.
    ~DecodePool();
    DecodePool(const DecodePool &) = delete;
    DecodePool &operator=(const DecodePool &) = delete;

    // Runs `work` on one of the pool's threads. `work` must not throw.
    void start(Priority priority, std::function<void()> work);
    int threadCount() const { return m_threads.maxThreadCount(); }
    // Waits until nothing is queued or running.
    void waitForDone();

private:
    void startNeighbours(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_neighbours; // waiting for a thread of their own
    int m_neighboursRunning = 0;
    int m_neighbourThreads = 1;
    QThreadPool m_threads;
};
