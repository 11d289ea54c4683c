#pragma once

// The kernel's mount table as /proc/self/mountinfo gives it, read without
// touching the mounted filesystems: a dead network share must not freeze the
// window, and statfs on every mount would wait for it.

#include <QByteArray>
#include <QList>
#include <QString>

struct MountEntry {
    int major = 0;
    int minor = 0;
    QString fsRoot; // the folder of the filesystem that is mounted ("/" unless a bind or subvolume)
    QString mountPoint; // where it is mounted, escapes undone
    QString fsType; // "ext4", "vfat", "fuse.sshfs", ...
    QString source; // "/dev/sdb1", "//server/share", "server:/export", ...
    QString options; // the mount's own options ("rw,nosuid,...")
    QString superOptions; // the filesystem's options ("rw,user_id=1000,group_id=1000,allow_other")
    friend bool operator==(const MountEntry &, const MountEntry &) = default;
};

// The entries of the mountinfo `text`; malformed lines are skipped.
QList<MountEntry> parseMountInfo(const QByteArray &text);

// Undoes the octal escapes (\040, \011, \012, \134) the kernel writes in mount fields.
QString unescapeMountField(const QByteArray &field);

// The current mount table of this process; empty when it cannot be read.
QList<MountEntry> readMountTable();

// The mount that holds `path`: the entry on the device of `path` with the longest mount
// point prefixing it. Returns false when the path cannot be stat'ed or no entry matches.
bool mountOf(const QString &path, MountEntry *entry);

// True when `path` lies in folder `root` or is `root` itself, on a component boundary.
bool isPathUnder(const QString &path, const QString &root);
