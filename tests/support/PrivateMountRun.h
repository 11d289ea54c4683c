#pragma once

// Tests that mount something (a small RAM disk that fills up, a FAT card image) run in a
// private mount namespace: this same test binary is started again with those functions
// only, under unshare, so that whatever they mount never appears in the machine's mount
// table and goes away with the child at the latest.

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace PrivateMountRun {

constexpr char Marker[] = "BRINDLEWICK_PRIVATE_MOUNTS";

// True in the child that runs in its own mount namespace.
inline bool inside()
{
    return qEnvironmentVariableIsSet(Marker);
}

// Runs `functions` of this binary in a private mount namespace (as root, else as root of
// a user namespace of its own); returns the child's output and sets `exitCode` (-1 when it
// did not end or could not start).
inline QString run(const QStringList &functions, int &exitCode)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(Marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
              << QCoreApplication::applicationFilePath() << functions;
    child.start(QStringLiteral("unshare"), arguments);
    const bool ended = child.waitForFinished(540000);
    exitCode = ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return QString::fromLocal8Bit(child.readAll());
}

// Runs `functions` in a private mount namespace and fails the calling test with the
// child's output unless they all pass without a skip.
inline void verify(const QStringList &functions)
{
    int exitCode = -1;
    const QString output = run(functions, exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("SKIP")), qPrintable(output));
}

} // namespace PrivateMountRun
