#pragma once

// Runs a step of a test while the process's data memory may grow by at most a given
// amount over what it already holds (RLIMIT_DATA, soft limit only, restored afterwards).
// A step that would take the machine's memory then fails its allocation, and so fails
// the test, instead of taking the machine down. In-process on purpose: a forked child of
// a Qt program can wait for ever on Qt's thread pool, whose threads it does not have.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <functional>
#include <sys/resource.h>

namespace MemoryLimit {

enum Outcome : int { Passed = 0, Failed = 1, Threw = 2 };

// The data segment the process holds now (VmData), in bytes; sanitizer builds hold a lot.
inline qint64 currentDataBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// `work` returns true for a pass; an exception that escapes it (an allocation refused by
// the limit among them) gives Threw.
inline Outcome run(qint64 extraDataBytes, const std::function<bool()> &work)
{
    struct rlimit before { };
    ::getrlimit(RLIMIT_DATA, &before);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(currentDataBytes() + extraDataBytes);
    if (before.rlim_max != RLIM_INFINITY && limited.rlim_cur > before.rlim_max)
        limited.rlim_cur = before.rlim_max;
    ::setrlimit(RLIMIT_DATA, &limited);
    Outcome outcome = Failed;
    try {
        outcome = work() ? Passed : Failed;
    } catch (...) {
        outcome = Threw;
    }
    ::setrlimit(RLIMIT_DATA, &before);
    return outcome;
}

} // namespace MemoryLimit
