#pragma once

// Root ignores file permissions, and CI runs as root: permission cases are run once
// more as "nobody" by starting this same test binary with those functions only, in a
// child that drops its privileges before it starts.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <unistd.h>

namespace NonRootRun {

constexpr uid_t NobodyId = 65534;

inline bool isRoot()
{
    return ::geteuid() == 0;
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
    child.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
            ::_exit(126);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), functions);
    const bool ended = child.waitForFinished(300000);
    exitCode = ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return QString::fromLocal8Bit(child.readAll());
}

} // namespace NonRootRun
