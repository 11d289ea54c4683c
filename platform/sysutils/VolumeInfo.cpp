#include "platform/sysutils/VolumeInfo.h"

#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/MountTable.h"

#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

constexpr long ExfatMagic = 0x2011BAB0;
constexpr long Ntfs3Magic = 0x7366746e;
constexpr long FuseMagic = 0x65735546;
constexpr long CifsMagic = 0xFF534D42;
constexpr long Smb2Magic = 0xFE534D42;

constexpr VolumeCase Insensitive {true, false};
constexpr VolumeCase Sensitive {true, true};

// vfat and msdos share one magic number; the mount table tells them apart.
VolumeCase fatCase(const QString &path)
{
    MountEntry mount;
    if (mountOf(path, &mount) && mount.fsType == QLatin1String("msdos"))
        return VolumeCase {false, false};
    return Insensitive;
}

// A FUSE volume on a block device is ntfs-3g or exfat-fuse, and fusefat serves a FAT
// image: all of them ignore case. Other FUSE filesystems (sshfs and kin) keep the case
// of the host behind them.
VolumeCase fuseCase(const QString &path)
{
    MountEntry mount;
    if (mountOf(path, &mount)
        && (mount.fsType == QLatin1String("fuseblk") || mount.fsType == QLatin1String("fuse.fusefat")))
        return Insensitive;
    return Sensitive;
}

} // namespace

VolumeCase volumeCase(const QString &path)
{
    struct statfs fs { };
    if (path.isEmpty() || ::statfs(FileNames::encode(path).constData(), &fs) != 0)
        return VolumeCase {};
    switch (long(fs.f_type)) {
    case MSDOS_SUPER_MAGIC: return fatCase(path);
    case ExfatMagic:
    case Ntfs3Magic:
    case CifsMagic:
    case Smb2Magic: return Insensitive;
    case FuseMagic: return fuseCase(path);
    default: return Sensitive;
    }
}
