#pragma once

// One job's progress as both threads see it: the worker reports and asks through the
// JobProgress calls, the window's thread reads where the work is and passes on the
// user's "Annuler". Questions for the user are handed to the window's thread through
// the scheduler, and the worker waits for their answer.

#include "platform/jobs/JobProgress.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <exception>

class QObject;

class Job final : public JobProgress {
public:
    // Where the work stands, for the progress window.
    struct State {
        int index = 0;
        int count = 0;
        QString name;
        qint64 bytesDone = -1;
        qint64 bytesTotal = -1;
    };

    // `windowSide` lives on the window's thread; questions run in its thread.
    Job(QObject *windowSide, int stepCount);

    void beginFile(int index, const QString &name) override;
    void bytesDone(qint64 done, qint64 total) override;
    bool cancelled() const override;
    void onWindowThread(const std::function<void()> &call) override;

    // From the window's thread.
    State state() const;
    void cancel();
    // The window is going: a question asked from now on, or waiting for its answer, gets the
    // silent abort instead.
    void close();

    // Called around each question, on the window's thread: the scheduler stops counting the time
    // before its progress window shows while the user answers.
    std::function<void(bool asking)> askingChanged;

private:
    struct Question;

    QObject *m_windowSide;
    mutable QMutex m_mutex;
    QWaitCondition m_answered;
    State m_state;
    std::atomic<bool> m_cancelled = false;
    bool m_closed = false;
};
