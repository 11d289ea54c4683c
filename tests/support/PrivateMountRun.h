#pragma once

// Tests that mount something (a small RAM disk that fills up, a FAT card image) run in a
// private mount namespace: this same test binary is started again with those functions
// only, under unshare, so that whatever they mount never appears in the machine's mount
// table and goes away with the child at the latest.

#include "tests/support/ChildRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sys/mount.h>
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
    QStringList arguments;
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
              << QCoreApplication::applicationFilePath() << functions;
    return ChildRun::finish(child, QStringLiteral("unshare"), arguments, 540000, exitCode);
}

// Runs `functions` in a private mount namespace and fails the calling test with the
// child's output unless every case passed.
inline void verify(const QStringList &functions)
{
    int exitCode = -1;
    const QString output = run(functions, exitCode);
    QVERIFY2(ChildRun::everyCasePassed(output, exitCode), qPrintable(output));
}

// For a case that mounts something: true inside the private namespace, where the case goes
// on; elsewhere it runs the calling case (its current row) there, and returns false.
inline bool runsHere()
{
    if (inside())
        return true;
    QString function = QLatin1String(QTest::currentTestFunction());
    if (const char *row = QTest::currentDataTag())
        function += QLatin1Char(':') + QLatin1String(row);
    verify({function});
    return false;
}

// A RAM disk of the test's own on `folder` (a second filesystem, or a small one that fills up
// for real), detached when it goes. Only inside().
class RamDisk {
public:
    explicit RamDisk(const QString &folder, const char *size = "16m")
        : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = inside()
            && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
                == 0;
    }
    ~RamDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    RamDisk(const RamDisk &) = delete;
    RamDisk &operator=(const RamDisk &) = delete;
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace PrivateMountRun
