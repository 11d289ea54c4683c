#pragma once

// A job whose user chooses "Annuler" as soon as the work reports its first progress (the first
// band of rows, the first page): what work leaves behind when stopped part-way.

#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"

class StopAfterFirstStep final : public JobProgress {
public:
    void beginFile(int, const QString &) override { stopIfCancelled(); }
    void bytesDone(qint64 done, qint64) override
    {
        if (done > 0)
            m_stop = true;
        ++m_reports;
    }
    bool cancelled() const override { return m_stop; }
    void onWindowThread(const std::function<void()> &call) override { call(); }
    int reports() const { return m_reports; }

private:
    bool m_stop = false;
    int m_reports = 0;
};
