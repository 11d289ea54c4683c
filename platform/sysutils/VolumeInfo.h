#pragma once

// What a volume's file system is, and how it treats the case of names. The file systems are
// told apart here only: the case rules and the attribute reads (HostAttributes.h) both ask
// this.

#include <QString>

struct VolumeCase {
    bool preservesCase = false;
    bool caseSensitive = false;
};

// The file systems whose behaviour the program depends on; everything else is Other.
enum class FileSystemKind {
    Other, // ext4, btrfs, tmpfs, ...: the POSIX rules
    Fat, // vfat, DOS attributes through an ioctl
    Msdos, // FAT without long names: stores names in upper case
    Exfat, // the kernel's exfat or exfat-fuse
    Ntfs, // the kernel's ntfs3, or ntfs-3g: DOS attributes as an extended attribute
    NtfsLegacy, // the kernel's old read-only ntfs driver, which gives no attributes
    Cifs, // an SMB share: DOS attributes as an extended attribute
    FuseFat, // a FAT image served by fusefat, which passes no ioctl through
    FuseBlock, // a FUSE volume on a block device whose driver the system does not name
    FuseOther, // sshfs and kin: the rules of the host behind them
};

// The kind of a file system from its statfs magic number and, for FUSE (which shares one
// magic number), the type its mount names ("fuse.sshfs", "fuseblk", "fuseblk.ntfs", ...) with
// the device numbers of that mount.
FileSystemKind fileSystemKindOf(long fsMagic, const QString &mountType = {}, int major = 0, int minor = 0);

// The kind of the file system holding the open file or folder `fd`; Other when it cannot be
// read. The mount table is read only for FUSE volumes.
FileSystemKind fileSystemKindOfFd(int fd);

// Whether a file system of `kind` keeps a file's inode number for as long as the file lives.
// FAT and exFAT number a file each time it is read back in; FUSE volumes other than NTFS may
// give node numbers that go when the kernel forgets the file.
bool keepsInodeNumbers(FileSystemKind kind);

// The kind of the file system holding `path`; Other when it cannot be read.
FileSystemKind fileSystemKindOfPath(const QString &path);

// The case behaviour of the volume holding `path`; both flags off when it cannot be read.
VolumeCase volumeCase(const QString &path);
