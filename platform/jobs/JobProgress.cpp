#include "platform/jobs/JobProgress.h"

#include "platform/sysutils/Exceptions.h"

void JobProgress::stopIfCancelled() const
{
    if (cancelled())
        throw EAbort(QStringLiteral("Opération annulée"));
}
