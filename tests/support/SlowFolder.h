#pragma once

// A folder served again through FUSE by tests/support/slowfolder, every call answered after
// `delayMs`: a slow share or card reader made on the spot, or, stopped, a share whose server has
// gone. Mount it only in a private mount namespace (tests/support/PrivateMountRun.h). The
// passthrough counts the calls it answers, so a test can tell how many reached the volume.
// Unmounted when the object goes.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

class SlowFolder {
public:
    // Serves `source` at `mountPoint` (made when missing), each call after `delayMs`.
    SlowFolder(const QString &source, const QString &mountPoint, int delayMs)
        : m_mountPoint(mountPoint)
        , m_counts(mountPoint + QStringLiteral(".calls"))
    {
        QDir().mkpath(mountPoint);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(BRINDLEWICK_SLOWFOLDER),
            {QStringLiteral("--source=") + source, QStringLiteral("--delay-ms=") + QString::number(delayMs),
                QStringLiteral("--counts=") + m_counts, mountPoint});
        for (int i = 0; i < 250 && m_process.state() != QProcess::NotRunning && !isMountPoint(); ++i)
            QThread::msleep(20);
        m_mounted = isMountPoint();
    }
    ~SlowFolder()
    {
        resume();
        if (m_mounted)
            QProcess::execute(
                QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        QFile::remove(m_counts);
    }
    SlowFolder(const SlowFolder &) = delete;
    SlowFolder &operator=(const SlowFolder &) = delete;

    bool isMounted() const { return m_mounted; }
    // What the passthrough said when it could not mount.
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }
    QString root() const { return m_mountPoint; }

    // The calls of kind `kind` ("getattr", "readdir", "getxattr", "listxattr", "open", "read",
    // "write", "other") answered so far; -1 when the counts cannot be read.
    long calls(const QString &kind) const
    {
        QFile file(m_counts);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 2 && QString::fromLatin1(fields.at(0)) == kind)
                return fields.at(1).toLong();
        }
        return -1;
    }

    // The volume stops answering (as a share whose server went away) until resume().
    void stop() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

private:
    bool isMountPoint() const
    {
        struct stat here {
        }, parent {};
        return ::stat(QFile::encodeName(m_mountPoint).constData(), &here) == 0
            && ::stat(QFile::encodeName(m_mountPoint + QStringLiteral("/..")).constData(), &parent) == 0
            && here.st_dev != parent.st_dev;
    }

    QString m_mountPoint;
    QString m_counts;
    QProcess m_process;
    bool m_mounted = false;
};
