// The live answers for DriveTable: sysfs for removable disks, /dev/disk/by-label and
// the filesystem's own label ioctl, and the mounted folder for whether it can be entered.

#include "platform/sysutils/DriveTable.h"
#include "platform/sysutils/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString readSysfsFlag(const QString &file)
{
    QFile flag(file);
    return flag.open(QIODevice::ReadOnly) ? QString::fromLatin1(flag.readAll().trimmed()) : QString();
}

// Walks up the device's sysfs path: a "removable" flag on the disk, or a usb or mmc
// bus above it, makes the volume removable.
bool sysfsRemovable(const MountEntry &mount)
{
    if (mount.major == 0)
        return false; // no block device: tmpfs, overlay, network
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(mount.major).arg(mount.minor);
    QString device = QFileInfo(link).canonicalFilePath();
    while (device.startsWith(QLatin1String("/sys/devices/"))) {
        if (readSysfsFlag(device + QLatin1String("/removable")) == QLatin1String("1"))
            return true;
        const QString name = device.section(QLatin1Char('/'), -1);
        if (name.startsWith(QLatin1String("usb")) || name.startsWith(QLatin1String("mmc")))
            return true;
        device = device.section(QLatin1Char('/'), 0, -2);
    }
    return false;
}

// A FUSE volume may be a share whose server has gone, and any look at its folder would wait
// for it: who may enter it is read from the mount table instead. Without allow_other, only
// the user who mounted it can.
bool fuseEnterable(const MountEntry &mount)
{
    const QStringList options = mount.superOptions.split(QLatin1Char(','));
    if (options.contains(QLatin1String("allow_other")))
        return true;
    for (const QString &option : options)
        if (option.startsWith(QLatin1String("user_id=")))
            return option.mid(8).toUInt() == ::geteuid();
    return true;
}

bool isFuse(const MountEntry &mount)
{
    // "fuse", "fuse.sshfs", "fuseblk", "fuseblk.ntfs"; fusectl is the kernel's own control folder.
    return mount.fsType.startsWith(QLatin1String("fuse")) && mount.fsType != QLatin1String("fusectl");
}

bool canEnter(const MountEntry &mount)
{
    if (isFuse(mount))
        return fuseEnterable(mount);
    const QByteArray path = FileNames::encode(mount.mountPoint);
    struct stat st { };
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// udev writes the labels with \xHH for characters it will not put in a file name.
QString unescapeUdevName(const QString &name)
{
    QByteArray out;
    const QByteArray in = FileNames::encode(name);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out);
}

QString labelFromUdev(const MountEntry &mount)
{
    if (mount.major == 0)
        return {}; // no device behind it, so no label under /dev/disk
    const QString device = QFileInfo(mount.source).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    for (const QString &name : byLabel.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(byLabel.filePath(name)).canonicalFilePath() == device)
            return unescapeUdevName(name);
    }
    return {};
}

QString labelFromIoctl(const MountEntry &mount)
{
    // Only a kernel filesystem on a block device has a label to give; a FUSE volume is not
    // opened at all, for it may not answer.
    if (mount.major == 0 || isFuse(mount))
        return {};
    const int fd
        = ::open(FileNames::encode(mount.mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char label[FSLABEL_MAX + 1] = {};
    const int result = ::ioctl(fd, FS_IOC_GETFSLABEL, label);
    ::close(fd);
    return result == 0 ? QString::fromUtf8(label, qsizetype(::strnlen(label, FSLABEL_MAX))) : QString();
}

QString volumeLabel(const MountEntry &mount)
{
    const QString label = labelFromUdev(mount);
    return label.isEmpty() ? labelFromIoctl(mount) : label;
}

} // namespace

MountProbe systemMountProbe()
{
    return MountProbe {sysfsRemovable, canEnter, volumeLabel};
}
