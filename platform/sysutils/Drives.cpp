#include "platform/sysutils/Drives.h"

#include "platform/sysutils/DriveTable.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList mountPointsOf(const QList<MountEntry> &mounts)
{
    QStringList points;
    for (const MountEntry &mount : mounts)
        points << mount.mountPoint;
    points.removeDuplicates();
    return points;
}

QList<DriveInfo> sortedByRoot(QList<DriveInfo> drives)
{
    std::sort(
        drives.begin(), drives.end(), [](const DriveInfo &a, const DriveInfo &b) { return a.root < b.root; });
    return drives;
}

} // namespace

QString DriveInfo::displayText() const
{
    // Removable volumes show their root alone: their labels change with each card.
    if (label.isEmpty() || kind == DriveKind::Removable)
        return root;
    return root + QLatin1String(" [") + label.toUpper() + QLatin1Char(']');
}

Drives::Drives()
{
    const QList<MountEntry> mounts = readMountTable();
    m_drives = drivesFromMounts(mounts, systemMountProbe());
    m_mountPoints = mountPointsOf(mounts);
    watchMountTable();
}

Drives::Drives(const QList<DriveInfo> &drives)
    : m_drives(sortedByRoot(drives))
    , m_given(true)
{ }

Drives::~Drives()
{
    delete m_notifier; // before the descriptor it watches
    if (m_mountInfoFd >= 0)
        ::close(m_mountInfoFd);
}

// The kernel marks the mountinfo file exceptional (POLLPRI) whenever a mount comes or goes.
void Drives::watchMountTable()
{
    if (!QCoreApplication::instance())
        return;
    m_mountInfoFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountInfoFd < 0)
        return;
    m_notifier = new QSocketNotifier(m_mountInfoFd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Drives::reload);
}

QList<DriveInfo> Drives::list() const
{
    return m_drives;
}

QString Drives::driveOf(const QString &path) const
{
    // With drives given as a test's folders "/" may be missing: a path on none of
    // them belongs to "/", the drive that holds everything.
    QString best = QStringLiteral("/");
    qsizetype bestLength = -1;
    for (const DriveInfo &drive : m_drives) {
        if (isPathUnder(path, drive.root) && drive.root.size() > bestLength) {
            best = drive.root;
            bestLength = drive.root.size();
        }
    }
    return best;
}

void Drives::setList(const QList<DriveInfo> &drives)
{
    if (!m_given)
        return;
    m_drives = sortedByRoot(drives);
    Q_EMIT changed();
}

// A mount or an unmount anywhere: the probes of the new table (sysfs, labels, the mounted
// folders of kernel volumes) run beside the window, and only the latest table is taken.
void Drives::reload()
{
    if (m_given)
        return;
    const quint64 generation = ++m_reloadGeneration;
    m_reads.post([reply = m_reply.sender(), generation, this] {
        const QList<MountEntry> mounts = readMountTable();
        const QList<DriveInfo> drives = drivesFromMounts(mounts, systemMountProbe());
        reply.send([this, generation, drives, points = mountPointsOf(mounts)] {
            takeReloaded(generation, drives, points);
        });
    });
}

void Drives::takeReloaded(quint64 generation, const QList<DriveInfo> &drives, const QStringList &mountPoints)
{
    if (generation != m_reloadGeneration)
        return;
    const bool mountsMoved = mountPoints != m_mountPoints;
    m_mountPoints = mountPoints;
    if (drives != m_drives) {
        m_drives = drives;
        Q_EMIT changed();
    }
    if (mountsMoved)
        Q_EMIT mountsChanged();
}

QString Drives::mountPointOf(const QString &path) const
{
    QString best;
    for (const QString &point : m_mountPoints)
        if (isPathUnder(path, point) && point.size() > best.size())
            best = point;
    return best;
}
