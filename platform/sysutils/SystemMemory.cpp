#include "platform/sysutils/SystemMemory.h"

#include <unistd.h>

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // Without an answer assume a small machine rather than an unlimited one.
    if (pages <= 0 || pageSize <= 0)
        return qint64(1) << 30;
    return qint64(pages) * qint64(pageSize);
}
