#pragma once

// Where the reads that may wait for a volume run: folder listings, the drive table's probes.
// A read posted here runs beside the window and hands its result back to the window's thread
// through a ReadReply; the window never waits for a volume that is slow or stopped.
//
// A read held up by a volume that stopped answering keeps its worker until the volume answers
// or goes: the pool is sized so that a few such volumes leave room for the others, and when the
// owner goes, a read still held up is left behind rather than waited for.

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

class BackgroundReads {
public:
    BackgroundReads();
    ~BackgroundReads();
    BackgroundReads(const BackgroundReads &) = delete;
    BackgroundReads &operator=(const BackgroundReads &) = delete;

    // Runs `work` on a worker; it must not touch widgets (it hands its result over with a ReadReply).
    void post(std::function<void()> work);

    // Waits on the window's thread for `outcome`, within what is left of QuickAnswerMs for this
    // turn of the event loop; true when the read finished. A small folder's answer (a few
    // milliseconds) costs nothing of it; a large folder's or a slow volume's uses it up, so that
    // however many lists one step moves, the window stands still for QuickAnswerMs at most.
    bool waitForQuickAnswer(const class ReadOutcome &outcome);

private:
    QThreadPool *m_pool;
    // What is left of the wait of this turn of the event loop; given back at the next turn.
    int m_patienceLeftMs;
    bool m_patienceRenewing = false;
    QObject m_turns;
};

// The way back from a worker to one object of the window's thread. The receiver closes it as it
// goes, so that a late result of a read is dropped instead of reaching an object that is gone.
class ReadReply {
public:
    explicit ReadReply(QObject *receiver);
    ~ReadReply();
    ReadReply(const ReadReply &) = delete;
    ReadReply &operator=(const ReadReply &) = delete;

    // A handle that a worker keeps: send() runs `apply` on the receiver's thread, unless the
    // receiver has gone meanwhile.
    class Sender {
    public:
        void send(std::function<void()> apply) const;

    private:
        friend class ReadReply;
        struct Channel;
        std::shared_ptr<Channel> m_channel;
    };
    Sender sender() const { return m_sender; }

private:
    Sender m_sender;
};

// What the window's thread waits for reads, in all, before it goes on without them: short
// enough for the window never to stand still, long enough for a local folder to answer first.
constexpr int QuickAnswerMs = 30;

// One read's outcome, shared by the worker that fills it and the window's thread that may wait
// a moment for it: a quick volume answers within that moment and the caller goes on as if the
// read had run in place; a slow or stopped one is left to finish in the background.
class ReadOutcome {
public:
    // Marks the read finished and wakes a waiter.
    void finish();
    bool finished() const;
    // Waits at most `ms` for the read to finish; true when it did.
    bool waitFor(int ms) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_finished = false;
};
