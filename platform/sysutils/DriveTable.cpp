/*
 * Turns a list of mounts into the sorted list of drives a user can choose from. Mounts hidden by a
 * later one at the same point are dropped first, then each remaining mount is judged by its
 * filesystem type, its place in the tree and what the probe says of the device. Those that pass
 * and can be entered get a kind and a label. The functions keep no state between calls beyond
 * constant tables of type names, so the result depends only on the mounts given and the probe's
 * answers.
 */
#include "platform/sysutils/DriveTable.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

bool isUnderAny(const QString &path, std::initializer_list<const char *> roots)
{
    return std::any_of(roots.begin(), roots.end(),
        [&path](const char *root) { return isPathUnder(path, QString::fromLatin1(root)); });
}

// Folders where a user picks volumes: every mount there is a drive.
bool isInVolumeFolder(const QString &mountPoint)
{
    return isUnderAny(mountPoint, {"/media", "/run/media", "/mnt"});
}

// The system's own trees and the mounts of snaps and containers: folders of the drive
// that holds them, even when the device behind them is removable or remote.
bool isSystemOrContainerMount(const QString &mountPoint)
{
    return isUnderAny(mountPoint,
        {"/boot", "/home", "/usr", "/var", "/opt", "/srv", "/etc", "/root", "/dev", "/proc", "/sys", "/snap",
            "/run/snapd", "/run/docker", "/run/containerd", "/run/netns", "/run/credentials"});
}

bool isDriveCandidate(const MountEntry &mount, const MountProbe &probe)
{
    // Must come before the exclusions: a root mounted as overlay or squashfs would otherwise be
    // refused, and the system's own drive would be absent.
    if (mount.mountPoint == QLatin1String("/"))
        return true;
    // The exclusions win over the tests below, so a removable disk mounted under /home is no
    // drive, nor is a squashfs image under /mnt.
    if (isPseudoFilesystem(mount.fsType) || mount.fsType == QLatin1String("squashfs")
        || mount.fsType == QLatin1String("overlay") || isSystemOrContainerMount(mount.mountPoint))
        return false;
    return isInVolumeFolder(mount.mountPoint) || isNetworkMount(mount) || probe.removable(mount);
}

// The last mount at each point is the one a path there reaches.
QList<MountEntry> visibleMounts(const QList<MountEntry> &mounts)
{
    QHash<QString, qsizetype> lastAt;
    // Inserting an existing key replaces its index: with mounts 0 and 2 both at /mnt/usb, the
    // table ends with 2, so only mount 2 passes the second loop.
    for (qsizetype i = 0; i < mounts.size(); ++i)
        lastAt.insert(mounts.at(i).mountPoint, i);
    QList<MountEntry> visible;
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        if (lastAt.value(mounts.at(i).mountPoint) == i)
            visible.append(mounts.at(i));
    }
    return visible;
}

} // namespace

bool isPseudoFilesystem(const QString &fsType)
{
    static const QSet<QString> pseudo {QStringLiteral("proc"), QStringLiteral("sysfs"),
        QStringLiteral("devtmpfs"), QStringLiteral("devpts"), QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"), QStringLiteral("securityfs"), QStringLiteral("pstore"),
        QStringLiteral("bpf"), QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("configfs"), QStringLiteral("fusectl"), QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"), QStringLiteral("autofs"), QStringLiteral("binfmt_misc"),
        QStringLiteral("efivarfs"), QStringLiteral("nsfs"), QStringLiteral("rpc_pipefs"),
        QStringLiteral("selinuxfs"), QStringLiteral("nfsd"), QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.lxcfs")};
    return pseudo.contains(fsType);
}

bool isNetworkMount(const MountEntry &mount)
{
    static const QSet<QString> network {QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("9p"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.rclone"), QStringLiteral("davfs")};
    // The source test catches shares written as //server/share whose filesystem type is not in the
    // set.
    return network.contains(mount.fsType) || mount.source.startsWith(QLatin1String("//"));
}

DriveKind driveKindOf(const MountEntry &mount, bool removable)
{
    const QString &type = mount.fsType;
    // The order decides: a stick holding an iso9660 image is a CDRom even when `removable` is
    // true, since the flag counts only once no type has matched.
    if (isNetworkMount(mount))
        return DriveKind::Network;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return DriveKind::CDRom;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")
        || mount.source.startsWith(QLatin1String("/dev/zram")))
        return DriveKind::RamDisk;
    return removable ? DriveKind::Removable : DriveKind::Fixed;
}

QList<DriveInfo> drivesFromMounts(const QList<MountEntry> &mounts, const MountProbe &probe)
{
    QList<DriveInfo> drives;
    for (const MountEntry &mount : visibleMounts(mounts)) {
        if (!isDriveCandidate(mount, probe))
            continue;
        const bool network = isNetworkMount(mount);
        // A share that stopped answering would block any look at its folder: it stays listed.
        if (!network && !probe.enterable(mount))
            continue;
        DriveInfo drive;
        drive.root = mount.mountPoint;
        drive.kind = driveKindOf(mount, probe.removable(mount));
        // A share is labelled with its source from the mount entry, so the probe is not asked for
        // its label.
        drive.label = network ? mount.source : probe.label(mount);
        drives.append(drive);
    }
    // Plain string order puts "/" ahead of the other roots, being a prefix of them, and makes the
    // list independent of mount order.
    std::sort(
        drives.begin(), drives.end(), [](const DriveInfo &a, const DriveInfo &b) { return a.root < b.root; });
    return drives;
}
