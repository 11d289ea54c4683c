/*
 * Drives command-line tools to build, fill and mount a FAT image, keeping the image, the staging
 * file and the mount point in one folder. The constructor makes the image, addFile copies into it
 * through mtools, and mount serves it with fusefat. Files are added before mounting, since addFile
 * writes to the image itself and not through the mount. The destructor detaches what mount
 * recorded as mounted.
 */
#include "tests/support/FatVolume.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tool that cannot start, runs past 60 seconds, crashes or exits non-zero counts as failed; its
// merged output is handed over either way.
bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool ok
        = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(tool.readAll());
    return ok;
}

// A FUSE mount is up when the mount point's device differs from its parent's.
bool isMountPoint(const QString &path)
{
    struct stat here {
    }, parent {};
    return ::stat(QFile::encodeName(path).constData(), &here) == 0
        && ::stat(QFile::encodeName(path + QStringLiteral("/..")).constData(), &parent) == 0
        && here.st_dev != parent.st_dev;
}

} // namespace

FatVolume::FatVolume(const QString &folder, int kilobytes)
    : m_folder(folder)
    , m_image(folder + QStringLiteral("/card.img"))
    , m_mountPoint(folder + QStringLiteral("/card"))
{
    // mkfs.vfat -C refuses to overwrite an existing file, so an image left by an earlier run must
    // go first.
    QFile::remove(m_image);
    m_created = QDir().mkpath(m_mountPoint)
        && runTool(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), m_image, QString::number(kilobytes)});
}

FatVolume::~FatVolume()
{
    unmount();
}

bool FatVolume::addFile(const QString &name, const QByteArray &contents, const QString &attributes)
{
    const QString staged = m_folder + QStringLiteral("/staged.bin");
    QFile file(staged);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return false;
    // Closing flushes Qt's buffer, so mcopy reads the complete contents.
    file.close();
    // In mtools the "::" prefix means the image given with -i.
    const QString onCard = QStringLiteral("::") + name;
    bool ok = runTool(
        QStringLiteral("mcopy"), {QStringLiteral("-o"), QStringLiteral("-i"), m_image, staged, onCard});
    if (ok && !attributes.isEmpty()) {
        QStringList arguments {QStringLiteral("-i"), m_image};
        // Each attribute must be its own argument: "+r +s" becomes "+r", "+s", then the file.
        arguments << attributes.split(QLatin1Char(' '), Qt::SkipEmptyParts) << onCard;
        ok = runTool(QStringLiteral("mattrib"), arguments);
    }
    QFile::remove(staged);
    return ok;
}

bool FatVolume::mount(QString *error, const QString &options)
{
    if (!m_created) {
        if (error)
            *error = QStringLiteral("no FAT image (mkfs.vfat missing?)");
        return false;
    }
    QString output;
    // With "use_ino" this gives "rw+,use_ino".
    const QString all = options.isEmpty() ? QStringLiteral("rw+") : QStringLiteral("rw+,") + options;
    if (!runTool(QStringLiteral("fusefat"), {QStringLiteral("-o"), all, m_image, m_mountPoint}, &output)) {
        if (error)
            *error = QStringLiteral("fusefat failed: ") + output;
        return false;
    }
    // fusefat returns once it serves the mount; wait only in case it has not yet.
    for (int i = 0; i < 100 && !isMountPoint(m_mountPoint); ++i)
        QThread::msleep(20);
    // Checked again after at most 100 waits of 20 ms, about two seconds.
    m_mounted = isMountPoint(m_mountPoint);
    if (!m_mounted && error)
        *error = QStringLiteral("the FAT volume did not appear at ") + m_mountPoint;
    return m_mounted;
}

void FatVolume::unmount()
{
    if (!m_mounted)
        return;
    // If the plain unmount fails, for instance because a file is still open, -z detaches lazily.
    if (!runTool(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_mountPoint}))
        runTool(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    m_mounted = false;
}

bool FatVolume::fuseAvailable()
{
    // Opening the device also tests permission, which its mere existence would not show.
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
