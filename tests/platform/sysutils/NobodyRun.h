#pragma once

// Root ignores folder permissions and CI runs as root: the permission cases of the
// host suites run once more in a copy of the test binary started as "nobody".

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <unistd.h>

namespace NobodyRun {

constexpr uid_t Nobody = 65534;

// Runs the test functions `functions` of this binary as nobody, with a TMPDIR nobody owns,
// and fails the calling test with the child's output unless they pass.
inline void verifyAsNobody(const QStringList &functions)
{
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/brindlewick-nobody-XXXXXX"));
    QVERIFY(scratch.isValid());
    QVERIFY(::chown(QFile::encodeName(scratch.path()).constData(), Nobody, Nobody) == 0);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(scratch.path());
    child.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(126);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), functions);
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("SKIP"), output.constData());
}

} // namespace NobodyRun
