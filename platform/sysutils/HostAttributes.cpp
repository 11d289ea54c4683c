/*
 * Obtains a file's DOS attribute bits from the source its filesystem offers and merges them with
 * what the mode and name tell. The source is chosen once for a folder, then dosAttributes asks it
 * about each entry and answers -1 when it gets nothing. combinedAttributes takes that answer and
 * falls back to the mode bits when it is negative.
 */
#include "platform/sysutils/HostAttributes.h"

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/VolumeInfo.h"

#include <cstdint>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char NtfsAttribute[] = "system.ntfs_attrib_be";
// Raw volume values are masked with this and returned unchanged, so the fa constants must have the
// same bit values as the DOS attributes. The folder bit is left out because the type comes from
// stat.
constexpr int DosBits = faReadOnly | faHidden | faSysFile | faArchive;

int readXattr32(const QByteArray &fullPath, const char *attribute, bool bigEndian)
{
    unsigned char bytes[4] = {};
    // Only an answer of exactly four bytes counts; a missing attribute or one of another size
    // gives -1.
    if (::getxattr(fullPath.constData(), attribute, bytes, sizeof bytes) != sizeof bytes)
        return -1;
    // Assembled byte by byte, so the host's own byte order does not matter: 00 00 00 21 read
    // big-endian and 21 00 00 00 read little-endian both give 0x21.
    std::uint32_t value = 0;
    if (bigEndian)
        value = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
            | bytes[3];
    else
        value = std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8
            | bytes[0];
    return int(value & DosBits);
}

int readFatIoctl(int dirFd, const char *name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    std::uint32_t value = 0;
    const int result = ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &value);
    ::close(fd);
    return result == 0 ? int(value & DosBits) : -1;
}

} // namespace

AttributeSource attributeSourceOf(FileSystemKind kind)
{
    switch (kind) {
    case FileSystemKind::Fat:
    case FileSystemKind::Msdos: return AttributeSource::FatIoctl;
    // A FUSE volume on a device whose driver has no name may be ntfs-3g: asked, never assumed
    // (folderAttributeSource).
    case FileSystemKind::FuseBlock:
    case FileSystemKind::Ntfs: return AttributeSource::NtfsXattr;
    case FileSystemKind::Cifs: return AttributeSource::CifsXattr;
    case FileSystemKind::Other:
    case FileSystemKind::Exfat:
    case FileSystemKind::NtfsLegacy:
    case FileSystemKind::FuseFat:
    case FileSystemKind::FuseOther: return AttributeSource::Mode;
    }
    return AttributeSource::Mode;
}

AttributeSource folderAttributeSource(int dirFd)
{
    const FileSystemKind kind = fileSystemKindOfFd(dirFd);
    if (kind != FileSystemKind::FuseBlock)
        return attributeSourceOf(kind);
    // ntfs-3g gives the attributes of folders too: one question for the whole folder rather
    // than a failing one per entry on exfat-fuse.
    unsigned char bytes[4] = {};
    return ::fgetxattr(dirFd, NtfsAttribute, bytes, sizeof bytes) == sizeof bytes ? AttributeSource::NtfsXattr
                                                                                  : AttributeSource::Mode;
}

int modeAttributes(const struct stat &st, const char *name, bool readOnlyMount)
{
    int attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= faDirectory;
    else if (!S_ISREG(st.st_mode))
        attributes |= faSysFile;
    // "." and ".." are not hidden, but ".a" and "..." are.
    if (name[0] == '.' && name[1] != '\0' && !(name[1] == '.' && name[2] == '\0'))
        attributes |= faHidden;
    // Only the owner's write bit is looked at, whoever runs the program: 0444 is read-only, 0644
    // is not.
    if (!(st.st_mode & S_IWUSR) || readOnlyMount)
        attributes |= faReadOnly;
    return attributes;
}

int dosAttributes(AttributeSource source, int dirFd, const char *name, const QByteArray &fullPath)
{
    switch (source) {
    case AttributeSource::FatIoctl: return readFatIoctl(dirFd, name);
    // ntfs-3g and the kernel's ntfs3 both offer the attributes in big-endian order.
    case AttributeSource::NtfsXattr: return readXattr32(fullPath, NtfsAttribute, true);
    case AttributeSource::CifsXattr: return readXattr32(fullPath, "user.cifs.dosattrib", false);
    case AttributeSource::Mode: return -1;
    }
    return -1;
}

int combinedAttributes(const struct stat &st, const char *name, bool readOnlyMount, int dos)
{
    const int fromMode = modeAttributes(st, name, readOnlyMount);
    // Zero is a real answer, a file with no bits set, so only a negative value falls back. With an
    // answer, a writable mount and a regular file ".cfg" of mode 0444 whose volume reports just
    // the archive bit, the result is faArchive alone, neither hidden nor read-only.
    if (dos < 0)
        return fromMode;
    // The volume's own bits stand as they are; the type and a read-only mount still count.
    return (fromMode & (faDirectory | faSysFile)) | dos | (readOnlyMount ? faReadOnly : 0);
}
