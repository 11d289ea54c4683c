#include "platform/sysutils/WriterTemporaries.h"

#include "platform/sysutils/UniqueFd.h"

#include <QList>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace WriterTemporaries {

namespace {

// Fixed length, so that a destination whose name is as long as the filesystem allows still
// has one beside it; lower case only, so that no volume's spelling makes two of one.
constexpr char Prefix[] = ".~bw";
constexpr char RecordPrefix[] = ".~bn";
constexpr std::size_t PrefixLength = sizeof Prefix - 1;
static_assert(sizeof RecordPrefix == sizeof Prefix);
constexpr std::size_t RandomLength = 8;
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

bool isNameLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool hasPattern(const char *name, const char *prefix)
{
    if (std::strncmp(name, prefix, PrefixLength) != 0 || std::strlen(name) != PrefixLength + RandomLength)
        return false;
    for (std::size_t i = PrefixLength; i < PrefixLength + RandomLength; ++i)
        if (!isNameLetter(name[i]))
            return false;
    return true;
}

QByteArray randomName(const QByteArray &folder, const char *prefix)
{
    QByteArray name = folder + '/' + prefix;
    for (std::size_t i = 0; i < RandomLength; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray baseNameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A folder is scanned once in a run: known by its device, inode and name, so that another
// card mounted at the same place is scanned again.
bool firstVisit(const struct stat &folder, const QByteArray &name)
{
    static std::mutex guard;
    static std::set<std::tuple<dev_t, ino_t, QByteArray>> visited;
    const std::lock_guard<std::mutex> lock(guard);
    return visited.emplace(folder.st_dev, folder.st_ino, name).second;
}

std::vector<QByteArray> namesIn(int folder, const char *prefix)
{
    std::vector<QByteArray> names;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0); // closedir closes the copy, not the folder
    DIR *listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    ::rewinddir(listing); // the copy shares its position with the folder's descriptor, read before
    while (const dirent *entry = ::readdir(listing))
        if (hasPattern(entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Opened without following a link and without blocking (a fifo of that name is left alone
// like anything but a regular file), and locked: no live writer holds it then. Only while the
// name still is the file that was locked; an unopened file when it is not a leftover.
UniqueFd openLeftover(int folder, const QByteArray &name)
{
    UniqueFd file(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status { };
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid())
        return {};
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return {}; // a live writer's, or a volume without locks, where nothing tells a leftover
    struct stat now { };
    if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameInode(now, status))
        return {};
    return file;
}

void removeIfStale(int folder, const QByteArray &name)
{
    if (openLeftover(folder, name).isOpen())
        ::unlinkat(folder, name.constData(), 0);
}

// A record's text: the reserved name in the record's folder, then what was being renamed onto
// it (a bare name in that folder, or a full path), each ending with a NUL, the one byte no
// file name holds.
QByteArray recordText(const QByteArray &reserved, const QByteArray &from)
{
    QByteArray text = reserved;
    text.append('\0').append(from).append('\0');
    return text;
}

bool parseRecord(const QByteArray &text, QByteArray &reserved, QByteArray &from)
{
    const QList<QByteArray> lines = text.split('\0');
    if (lines.size() != 3 || !lines.at(2).isEmpty() || lines.at(0).isEmpty() || lines.at(1).isEmpty()
        || lines.at(0).contains('/'))
        return false;
    reserved = lines.at(0);
    from = lines.at(1);
    return true;
}

// Finishes the rename that a killed writer left between its placeholder and the rename over it.
void finishRename(int folder, const QByteArray &recordName)
{
    const UniqueFd record = openLeftover(folder, recordName);
    if (!record.isOpen())
        return;
    char text[2 * PATH_MAX + 4];
    const ssize_t length = ::read(record.get(), text, sizeof text);
    QByteArray reserved, from;
    struct stat placeholder {
    }, source {};
    if (length > 0 && parseRecord(QByteArray(text, length), reserved, from)
        && ::fstatat(folder, reserved.constData(), &placeholder, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(placeholder.st_mode) && placeholder.st_size == 0
        && ::fstatat(folder, from.constData(), &source, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(source.st_mode)) {
        if (!from.contains('/') && hasPattern(from.constData(), Prefix)) {
            // A writer's temporary is complete before its name is reserved: it takes the name.
            if (openLeftover(folder, from).isOpen())
                ::renameat(folder, from.constData(), folder, reserved.constData());
        } else {
            // A file of the user's that was being renamed stays where it is.
            ::unlinkat(folder, reserved.constData(), 0);
        }
    }
    ::unlinkat(folder, recordName.constData(), 0);
}

} // namespace

QByteArray newName(const QByteArray &folder)
{
    return randomName(folder, Prefix);
}

bool isTemporaryName(const char *name)
{
    return hasPattern(name, Prefix);
}

bool hold(int fd, const QByteArray &name)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return true; // no locks on this volume: no scan can take the file for a leftover either
    }
    struct stat held {
    }, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && sameInode(held, named);
}

void removeStale(const QByteArray &folder)
{
    const UniqueFd directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status { };
    if (!directory.isOpen() || ::fstat(directory.get(), &status) != 0 || !firstVisit(status, folder))
        return;
    for (const QByteArray &name : namesIn(directory.get(), RecordPrefix))
        finishRename(directory.get(), name);
    for (const QByteArray &name : namesIn(directory.get(), Prefix))
        removeIfStale(directory.get(), name);
}

RenameRecord::RenameRecord(const char *from, const char *to)
{
    const QByteArray target(to), source(from);
    const QByteArray folder = folderOf(target);
    // A name in the same folder is kept bare, so that the record still holds when the card is
    // mounted elsewhere; another folder is named in full.
    QByteArray named = source;
    if (folderOf(source) == folder)
        named = baseNameOf(source);
    else if (!source.startsWith('/')) {
        char here[PATH_MAX];
        named = ::getcwd(here, sizeof here) ? QByteArray(here) + '/' + source : QByteArray();
    }
    const QByteArray text = recordText(baseNameOf(target), named);
    if (named.isEmpty() || text.size() > 2 * PATH_MAX + 2) {
        m_error = ENAMETOOLONG;
        return;
    }
    m_error = EEXIST;
    for (int i = 0; i < 8 && m_error == EEXIST; ++i) {
        const QByteArray name = randomName(folder, RecordPrefix);
        UniqueFd file(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
        if (!file.isOpen()) {
            m_error = errno;
            continue;
        }
        if (!hold(file.get(), name))
            continue; // taken for a leftover before it was locked: another name
        m_name = name;
        m_file = std::move(file);
        m_error = ::write(m_file.get(), text.constData(), std::size_t(text.size())) == text.size() ? 0 : EIO;
    }
}

RenameRecord::~RenameRecord()
{
    if (!m_name.isEmpty())
        ::unlink(m_name.constData());
}

} // namespace WriterTemporaries
