#pragma once

// Root ignores file permissions, and CI runs as root: permission cases run once more as
// "nobody" by starting this same test binary with those functions only, in a child that
// drops its privileges before it starts.

#include "tests/support/ChildRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NobodyRun {

constexpr uid_t NobodyId = 65534;

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// Makes `child`, before it starts its program, drop every privilege and become nobody.
inline void startAsNobody(QProcess &child)
{
    child.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
            ::_exit(126);
    });
}

// Runs `functions` of this binary as nobody, with a temporary folder nobody owns;
// returns the child's output, and `exitCode` its status (-1 when it did not end).
inline QString run(const QStringList &functions, int &exitCode)
{
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/brindlewick-nobody-XXXXXX"));
    if (!scratch.isValid()
        || ::chown(QFile::encodeName(scratch.path()).constData(), NobodyId, NobodyId) != 0) {
        exitCode = -1;
        return QStringLiteral("cannot prepare a folder for nobody");
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(scratch.path());
    startAsNobody(child);
    return ChildRun::finish(child, QCoreApplication::applicationFilePath(), functions, 300000, exitCode);
}

// Runs the test functions `functions` (a name, or "name:row") of this binary as nobody and
// fails the calling test with the child's output unless every case it ran passed: its
// totals must show at least one pass, no failure and no skip.
inline void verifyAsNobody(const QStringList &functions)
{
    int exitCode = -1;
    const QString output = run(functions, exitCode);
    QVERIFY2(ChildRun::everyCasePassed(output, exitCode), qPrintable(output));
}

// Runs `body` (returning an exit status, 0 for success) in a forked child that is nobody
// when this process is root, else here; returns its status, or -1 when it did not end.
template<class Body> int runInChild(Body body)
{
    if (!isRoot())
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
            ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace NobodyRun
