#include "platform/sysutils/WriterTemporaries.h"

#include "platform/sysutils/UniqueFd.h"

#include <QRandomGenerator>
#include <cerrno>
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
constexpr std::size_t PrefixLength = sizeof Prefix - 1;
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

// A folder is scanned once in a run: known by its device, inode and name, so that another
// card mounted at the same place is scanned again.
bool firstVisit(const struct stat &folder, const QByteArray &name)
{
    static std::mutex guard;
    static std::set<std::tuple<dev_t, ino_t, QByteArray>> visited;
    const std::lock_guard<std::mutex> lock(guard);
    return visited.emplace(folder.st_dev, folder.st_ino, name).second;
}

std::vector<QByteArray> temporariesIn(int folder)
{
    std::vector<QByteArray> names;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0); // closedir closes the copy, not the folder
    DIR *listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    while (const dirent *entry = ::readdir(listing))
        if (isTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Opened without following a link and without blocking (a fifo of that name is left alone
// like anything but a regular file); removed only while its lock is ours, so no live writer
// can hold it, and only while the name still is the file that was locked.
void removeIfStale(int folder, const QByteArray &name)
{
    const UniqueFd file(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status { };
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid())
        return;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return; // a live writer's, or a volume without locks, where nothing tells a leftover
    struct stat now { };
    if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(now, status))
        ::unlinkat(folder, name.constData(), 0);
}

} // namespace

QByteArray newName(const QByteArray &folder)
{
    QByteArray name = folder + '/' + Prefix;
    for (std::size_t i = 0; i < RandomLength; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

bool isTemporaryName(const char *name)
{
    if (std::strncmp(name, Prefix, PrefixLength) != 0 || std::strlen(name) != PrefixLength + RandomLength)
        return false;
    for (std::size_t i = PrefixLength; i < PrefixLength + RandomLength; ++i)
        if (!isNameLetter(name[i]))
            return false;
    return true;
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
    for (const QByteArray &name : temporariesIn(directory.get()))
        removeIfStale(directory.get(), name);
}

} // namespace WriterTemporaries
