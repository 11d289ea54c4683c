/*
 * Turns cancellation into EAbort and byte reports into a callback, which must not outlive its
 * JobProgress.
 */
#include "platform/jobs/JobProgress.h"

#include "platform/sysutils/Exceptions.h"

void JobProgress::stopIfCancelled() const
{
    if (cancelled())
        throw EAbort(QStringLiteral("Opération annulée"));
}

std::function<void(qint64, qint64)> JobProgress::bytesReport()
{
    return [this](qint64 done, qint64 total) { bytesDone(done, total); };
}
