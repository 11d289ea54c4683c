#pragma once

// What long work sees of the job it runs in: it says where it is, asks whether the
// user chose "Annuler", and has its questions to the user (dialogs, message boxes)
// asked on the window's thread. Work that runs as a job is handed one of these; work
// run directly (a test, a tool) is handed NoProgress, which does everything in place.
//
// Every call may come from the worker thread. "Annuler" never interrupts a step: work
// looks at cancelled() (or lets beginFile() raise EAbort) between two steps, so what a
// step writes is always whole.

#include <QString>
#include <functional>
#include <optional>

class JobProgress {
public:
    virtual ~JobProgress() = default;

    // Step `index` (0 for the first) of the job's count begins, on the file `name`.
    // Raises the silent abort when "Annuler" was chosen during an earlier step.
    virtual void beginFile(int index, const QString &name) = 0;
    // Bytes (or rows, or any unit of the step) of the step in progress: `done` of `total`.
    virtual void bytesDone(qint64 done, qint64 total) = 0;
    // Whether the user asked to stop.
    virtual bool cancelled() const = 0;
    // Runs `call` where widgets may be used (the window's thread) and waits for it; a failure
    // it raises is raised here. The time the user spends answering does not count as work.
    virtual void onWindowThread(const std::function<void()> &call) = 0;

    // Raises the silent abort when the user asked to stop: work in bands calls this between bands
    // where stopping leaves nothing half-written behind.
    void stopIfCancelled() const;

    // A callback for the copy routines that reports to bytesDone().
    std::function<void(qint64, qint64)> bytesReport();

    // `question` asked on the window's thread; its answer.
    template<class Question> auto ask(Question &&question) -> decltype(question())
    {
        std::optional<decltype(question())> answer;
        onWindowThread([&] { answer.emplace(question()); });
        return std::move(*answer);
    }
};

// For work that nobody watches: never cancelled, reports nowhere, asks in place.
class NoProgress final : public JobProgress {
public:
    void beginFile(int, const QString &) override { }
    void bytesDone(qint64, qint64) override { }
    bool cancelled() const override { return false; }
    void onWindowThread(const std::function<void()> &call) override { call(); }
};
