/*
 * Holds a non-blocking flock on a per-name lock file from constructor to destructor, with the open
 * descriptor as its owner.
 */
#include "platform/desktop/SingleInstance.h"

#include "platform/sysutils/FileNames.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Left empty, the path for "app" would be "/app.lock", in the root folder.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

SingleInstance::SingleInstance(const QString &name)
{
    const QString lockPath = runtimeFolder() + QLatin1Char('/') + name + QStringLiteral(".lock");
    // O_CLOEXEC: a child such as a wallpaper tool must not keep the lock alive.
    const int fd = ::open(FileNames::encode(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read errno before close() can overwrite it; any other flock error leaves the flag false.
        m_otherCopyRunning = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance()
{
    // The file stays on disk: the lock, not the file's existence, marks a running copy.
    if (m_fd >= 0)
        ::close(m_fd);
}
