#pragma once

// A FIFO for tests of code that must never wait on one. Should the code under test open
// it blocking and wait for a writer, the watch opens the writing end after a grace time,
// which releases the waiting open: the test then fails instead of hanging.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoWatch {
public:
    // Creates the FIFO at `path` (which must not exist) and starts watching.
    explicit FifoWatch(const QString &path, std::chrono::seconds grace = std::chrono::seconds(5))
        : m_path(path.toLocal8Bit())
    {
        m_created = ::mkfifo(m_path.constData(), 0644) == 0;
        m_thread = std::thread([this, grace] { watch(grace); });
    }
    ~FifoWatch() { stop(); }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool created() const { return m_created; }
    // Stops watching; true when a reader had been waiting on the FIFO and had to be released.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    void watch(std::chrono::seconds grace)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, grace, [this] { return m_stopped; }))
            return;
        // Without a reader this open fails with ENXIO; with a waiting reader it succeeds.
        // Tried until the test stops watching, so that a late reader is released too.
        do {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
        } while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopped; }));
    }

    QByteArray m_path;
    bool m_created = false;
    std::atomic<bool> m_released {false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::thread m_thread;
};
