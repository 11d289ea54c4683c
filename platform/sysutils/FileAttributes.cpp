/*
 * Answers questions about a path by asking the system directly, with the name first turned back
 * into its raw bytes. Attribute bits come from merging the mode, the name, the mount's read-only
 * flag and, where the volume keeps them, DOS attributes. Failures come back as values, never as an
 * error raised here. The timed existence check runs the plain one on the background reader and
 * waits for it.
 */
#include "platform/sysutils/FileAttributes.h"

#include "platform/sysutils/BackgroundReads.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/HostAttributes.h"
#include "platform/sysutils/VolumeInfo.h"

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The last component of `path`, ignoring trailing slashes: the name the hidden rule reads.
QByteArray lastName(const QByteArray &path)
{
    // For "/a/b//" end drops from 6 to 4 and the name is "b"; for "/" it stays 1 and the name is
    // empty.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QByteArray parentOf(const QByteArray &path, const QByteArray &name)
{
    // A bare "b" leaves nothing before the cut, hence ".", the working folder.
    const qsizetype cut = path.lastIndexOf(name);
    const QByteArray parent = path.left(cut);
    return parent.isEmpty() ? QByteArrayLiteral(".") : parent;
}

} // namespace

int FileGetAttr(const QString &path)
{
    const QByteArray encoded = FileNames::encode(path);
    struct stat st { };
    if (encoded.isEmpty() || ::stat(encoded.constData(), &st) != 0)
        return -1;
    struct statvfs vfs { };
    const bool readOnlyMount = ::statvfs(encoded.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    const QByteArray name = lastName(encoded);
    // Stays -1 when the volume's attributes come from the mode alone.
    int dos = -1;
    const AttributeSource source = attributeSourceOf(fileSystemKindOfPath(path));
    if (source != AttributeSource::Mode) {
        const int dirFd = ::open(parentOf(encoded, name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dos = dosAttributes(source, dirFd, name.constData(), encoded);
        if (dirFd >= 0)
            ::close(dirFd);
    }
    return combinedAttributes(st, name.constData(), readOnlyMount, dos);
}

bool pathExists(const QString &path)
{
    struct stat st { };
    return !path.isEmpty() && ::stat(FileNames::encode(path).constData(), &st) == 0;
}

std::optional<bool> pathExistsWithin(BackgroundReads &reads, const QString &path)
{
    struct Question {
        ReadOutcome outcome;
        std::atomic<bool> exists {false};
    };
    // Shared with the job, which may still write here after the wait has run out and this call has
    // returned.
    auto question = std::make_shared<Question>();
    reads.post([question, path] {
        // Stored before finish(), so a waiter that sees the end also sees the answer.
        question->exists = pathExists(path);
        question->outcome.finish();
    });
    // Its own wait, not what is left of the turn's: a drive or a file asked after a slow folder
    // in the same step would otherwise be called silent without having been asked.
    if (!question->outcome.waitFor(QuickAnswerMs))
        return std::nullopt;
    return question->exists.load();
}

bool isSymbolicLink(const QString &path)
{
    struct stat st { };
    return !path.isEmpty() && ::lstat(FileNames::encode(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isReadOnlyFile(const QString &path)
{
    const int attributes = FileGetAttr(path);
    // The sign test comes first because -1 has every bit set and would pass as read-only.
    return attributes >= 0 && (attributes & faReadOnly);
}
