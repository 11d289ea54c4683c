#pragma once

// What long work sees of the job it runs in: it says where it is, and asks whether
// the user chose "Annuler". Work that runs as a job is handed one of these; work run
// directly (a test, a tool) is handed NoProgress.
//
// Every call may come from the worker thread. "Annuler" never interrupts a step: work
// looks at cancelled() (or lets beginFile() raise EAbort) between two steps, so what a
// step writes is always whole.

#include <QString>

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

    // Raises the silent abort when the user asked to stop: work in bands calls this between bands
    // where stopping leaves nothing half-written behind.
    void stopIfCancelled() const;
};

// For work that nobody watches: never cancelled, reports nowhere.
class NoProgress final : public JobProgress {
public:
    void beginFile(int, const QString &) override { }
    void bytesDone(qint64, qint64) override { }
    bool cancelled() const override { return false; }
};
