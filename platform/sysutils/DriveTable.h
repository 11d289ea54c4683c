#pragma once

// Which mounts are drives, and of which kind: the rules over the mount table,
// apart from the probes of the live system so that they can be checked on a
// table of sample mounts.

#include "platform/sysutils/Drives.h"
#include "platform/sysutils/MountTable.h"

#include <functional>

// The questions about a mount that only the live system answers.
struct MountProbe {
    std::function<bool(const MountEntry &)> removable; // the disk is removable, or hangs off usb/mmc
    std::function<bool(const MountEntry &)> enterable; // a folder the user can enter
    std::function<QString(const MountEntry &)> label; // the volume label, empty when none
};

bool isPseudoFilesystem(const QString &fsType);
bool isNetworkMount(const MountEntry &mount);
DriveKind driveKindOf(const MountEntry &mount, bool removable);

// The drives among `mounts`, sorted by root; each mount point counts once, the last mount there winning.
QList<DriveInfo> drivesFromMounts(const QList<MountEntry> &mounts, const MountProbe &probe);

// The probes that read sysfs, /dev/disk/by-label and the mounted folders themselves.
MountProbe systemMountProbe();
