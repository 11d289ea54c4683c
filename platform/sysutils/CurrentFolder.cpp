#include "platform/sysutils/CurrentFolder.h"

#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"

#include <QStringList>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// errno of entering `folder`, 0 when it can be entered. The folder is not made the
// process's working folder: that would keep a removable volume busy for unmounting.
int enterError(const QString &folder)
{
    const QByteArray encoded = FileNames::encode(folder);
    struct stat st { };
    if (::stat(encoded.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return ::access(encoded.constData(), X_OK) == 0 ? 0 : errno;
}

bool canEnter(const QString &folder)
{
    return enterError(folder) == 0;
}

// Joins `path` to `base` part by part; ".." at a drive's root stays there, as the program's
// parent of a drive root is the root itself.
QString resolve(const Drives &drives, const QString &base, const QString &path)
{
    QString folder = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : cleanAbsolutePath(base);
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (drives.driveOf(folder) != folder)
                folder = cleanAbsolutePath(folder + QLatin1String("/.."));
            continue;
        }
        folder = folder == QLatin1String("/") ? folder + part : folder + QLatin1Char('/') + part;
    }
    return folder;
}

// The folder the program was started from, asked of the system: QDir::currentPath would turn a
// name that is not UTF-8 into replacement characters.
QString processFolder()
{
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return QStringLiteral("/");
        buffer.resize(buffer.size() * 2);
    }
    return FileNames::decode(buffer.data());
}

} // namespace

QString cleanAbsolutePath(const QString &path)
{
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

CurrentFolder::CurrentFolder(const Drives &drives)
    : m_drives(drives)
    , m_current(cleanAbsolutePath(processFolder()))
    , m_start(m_current)
{ }

QString CurrentFolder::recordedFolder(const QString &root) const
{
    const QString recorded = m_perDrive.value(root);
    if (recorded.isEmpty() && m_drives.driveOf(m_start) == root)
        return m_start;
    return recorded;
}

QString CurrentFolder::get() const
{
    return m_current;
}

void CurrentFolder::set(const QString &path)
{
    if (path.isEmpty())
        throw makeInOutError(path, ENOENT);
    const QString folder = resolve(m_drives, m_current, path);
    if (const int error = enterError(folder))
        throw makeInOutError(path, error);
    m_current = folder;
    m_perDrive.insert(m_drives.driveOf(folder), folder);
}

void CurrentFolder::setDrive(const QString &driveRoot)
{
    const QString root = cleanAbsolutePath(driveRoot);
    const QString recorded = recordedFolder(root);
    if (!recorded.isEmpty() && canEnter(recorded)) {
        m_current = recorded;
        return;
    }
    if (const int error = enterError(root))
        throw makeInOutError(driveRoot, error);
    m_current = root;
    m_perDrive.insert(root, root);
}

QString CurrentFolder::folderOfDrive(const QString &driveRoot) const
{
    const QString root = cleanAbsolutePath(driveRoot);
    const QString recorded = recordedFolder(root);
    return recorded.isEmpty() ? root : recorded;
}
