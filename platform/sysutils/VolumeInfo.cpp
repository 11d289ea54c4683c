/*
 * Sorts a volume into a FileSystemKind and derives from that kind its case rules and whether its
 * inode numbers last. The magic number from statfs settles the kind except for FUSE and FAT, where
 * the mount's type and device numbers are consulted too. Lookups by path and by descriptor both
 * end in fileSystemKindOf, so they classify alike. A failed call leads to a fallback kind, not to
 * an error.
 */
#include "platform/sysutils/VolumeInfo.h"

#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/MountTable.h"

#include <QFile>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

constexpr long ExfatMagic = 0x2011BAB0;
constexpr long Ntfs3Magic = 0x7366746e;
constexpr long NtfsLegacyMagic = 0x5346544e;
constexpr long FuseMagic = 0x65735546;
constexpr long CifsMagic = 0xFF534D42;
constexpr long Smb2Magic = 0xFE534D42;

constexpr VolumeCase Insensitive {true, false};
constexpr VolumeCase Sensitive {true, true};

// What udev found on the block device `major`:`minor` ("ntfs", "exfat", "vfat"), from its
// database in /run: read from memory, never from the volume. Empty where udev does not run.
QString udevFileSystemOf(int major, int minor)
{
    // Device 8:1 is looked up as /run/udev/data/b8:1.
    QFile file(QStringLiteral("/run/udev/data/b%1:%2").arg(major).arg(minor));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The prefix is 13 characters long, so "E:ID_FS_TYPE=ntfs" yields "ntfs".
        if (line.startsWith("E:ID_FS_TYPE="))
            return QString::fromLatin1(line.mid(13));
    }
    return {};
}

// Matches by substring, so "ntfs-3g" and "ntfs3" both count as Ntfs. An unknown name becomes
// FuseOther, which fuseKind keeps for a mount's driver but replaces for a udev result.
FileSystemKind kindOfDriver(const QString &name)
{
    if (name.contains(QLatin1String("ntfs")))
        return FileSystemKind::Ntfs;
    if (name.contains(QLatin1String("exfat")))
        return FileSystemKind::Exfat;
    return FileSystemKind::FuseOther;
}

// FUSE names its driver in the mount's type: "fuse.sshfs", "fuse.fusefat", "fuseblk.ntfs".
// ntfs-3g and exfat-fuse mount as a bare "fuseblk" on the device itself, whose file system
// udev has recorded.
FileSystemKind fuseKind(const QString &type, int major, int minor)
{
    // "fuseblk.ntfs" splits into base "fuseblk" and driver "ntfs"; a type without a dot is all
    // base.
    const qsizetype dot = type.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? type : type.left(dot);
    const QString driver = dot < 0 ? QString() : type.mid(dot + 1);
    if (driver == QLatin1String("fusefat"))
        return FileSystemKind::FuseFat;
    if (!driver.isEmpty() && driver != QLatin1String("fuseblk"))
        return kindOfDriver(driver);
    // An empty type, as when the mount was not found, ends here too.
    if (base != QLatin1String("fuseblk"))
        return FileSystemKind::FuseOther;
    const QString probed = udevFileSystemOf(major, minor);
    if (probed.isEmpty())
        return FileSystemKind::FuseBlock;
    const FileSystemKind kind = kindOfDriver(probed);
    // A probed "vfat" is unknown to kindOfDriver. As FuseBlock it is treated as case-insensitive
    // by volumeCase, where FuseOther would be case-sensitive.
    return kind == FileSystemKind::FuseOther ? FileSystemKind::FuseBlock : kind;
}

// The type the mount table gives the device `dev`: the mount table names what statfs cannot.
QString mountTypeOf(dev_t dev)
{
    for (const MountEntry &entry : readMountTable()) {
        if (entry.major == int(major(dev)) && entry.minor == int(minor(dev)))
            return entry.fsType;
    }
    return {};
}

} // namespace

FileSystemKind fileSystemKindOf(long fsMagic, const QString &mountType, int major, int minor)
{
    // Without a mount type, FAT counts as Fat and FUSE as FuseOther.
    switch (fsMagic) {
    case MSDOS_SUPER_MAGIC:
        // vfat and msdos share one magic number; the mount table tells them apart.
        return mountType == QLatin1String("msdos") ? FileSystemKind::Msdos : FileSystemKind::Fat;
    case ExfatMagic: return FileSystemKind::Exfat;
    case Ntfs3Magic: return FileSystemKind::Ntfs;
    case NtfsLegacyMagic: return FileSystemKind::NtfsLegacy;
    case CifsMagic:
    case Smb2Magic: return FileSystemKind::Cifs;
    case FuseMagic: return fuseKind(mountType, major, minor);
    default: return FileSystemKind::Other;
    }
}

FileSystemKind fileSystemKindOfFd(int fd)
{
    struct statfs fs { };
    if (fd < 0 || ::fstatfs(fd, &fs) != 0)
        return FileSystemKind::Other;
    // Only these two magic numbers leave the kind open; the others are settled without reading the
    // mount table.
    if (long(fs.f_type) != FuseMagic && long(fs.f_type) != MSDOS_SUPER_MAGIC)
        return fileSystemKindOf(long(fs.f_type));
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return fileSystemKindOf(long(fs.f_type));
    return fileSystemKindOf(
        long(fs.f_type), mountTypeOf(st.st_dev), int(major(st.st_dev)), int(minor(st.st_dev)));
}

bool keepsInodeNumbers(FileSystemKind kind)
{
    // There is no default label, so compilers that check enum switches can point out a kind added
    // later.
    switch (kind) {
    case FileSystemKind::Fat:
    case FileSystemKind::Msdos:
    case FileSystemKind::Exfat:
    case FileSystemKind::FuseFat:
    case FileSystemKind::FuseBlock:
    case FileSystemKind::FuseOther: return false;
    case FileSystemKind::Other:
    case FileSystemKind::Ntfs:
    case FileSystemKind::NtfsLegacy:
    case FileSystemKind::Cifs: return true;
    }
    return false;
}

FileSystemKind fileSystemKindOfPath(const QString &path)
{
    const QByteArray encoded = FileNames::encode(path);
    struct statfs fs { };
    if (encoded.isEmpty() || ::statfs(encoded.constData(), &fs) != 0)
        return FileSystemKind::Other;
    if (long(fs.f_type) != FuseMagic && long(fs.f_type) != MSDOS_SUPER_MAGIC)
        return fileSystemKindOf(long(fs.f_type));
    MountEntry mount;
    // Without its mount entry a FUSE volume counts as FuseOther, hence as case-sensitive.
    if (!mountOf(path, &mount))
        return fileSystemKindOf(long(fs.f_type));
    return fileSystemKindOf(long(fs.f_type), mount.fsType, mount.major, mount.minor);
}

VolumeCase volumeCase(const QString &path)
{
    // fileSystemKindOfPath answers Other on failure, which the switch below would turn into
    // Sensitive. This separate statfs gives an unreadable path both flags off instead.
    struct statfs fs { };
    if (path.isEmpty() || ::statfs(FileNames::encode(path).constData(), &fs) != 0)
        return VolumeCase {};
    switch (fileSystemKindOfPath(path)) {
    case FileSystemKind::Msdos: return VolumeCase {false, false};
    case FileSystemKind::Fat:
    case FileSystemKind::Exfat:
    case FileSystemKind::Ntfs:
    case FileSystemKind::NtfsLegacy:
    case FileSystemKind::Cifs:
    case FileSystemKind::FuseFat:
    case FileSystemKind::FuseBlock: return Insensitive;
    case FileSystemKind::Other:
    case FileSystemKind::FuseOther: return Sensitive;
    }
    return Sensitive;
}
