/*
 * Walks a folder with opendir and readdir and turns each entry into attribute bits, at a cost the
 * caller chooses. A scan opens its stream when constructed, and next() must return true before the
 * attribute methods may be called, since they read the entry it stored. The kind path relies on
 * the directory entry where it can, while the full path makes a stat and adds the volume's
 * read-only state and DOS bits. findEntries drives the same scan to the end and decodes the names
 * into a list.
 */
#include "platform/sysutils/FindFiles.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/HostAttributes.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// Closes the folder stream on every way out, exceptions included.
class FolderStream {
public:
    explicit FolderStream(const QByteArray &folder)
        : m_dir(::opendir(folder.constData()))
    { }
    ~FolderStream()
    {
        // The stream is null when opendir failed, and closedir must not be given that.
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderStream(const FolderStream &) = delete;
    FolderStream &operator=(const FolderStream &) = delete;
    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// What one scan needs to know of the volume, asked once rather than per entry.
struct VolumeFacts {
    bool readOnly = false;
    AttributeSource source = AttributeSource::Mode;
};

VolumeFacts volumeFacts(int dirFd)
{
    VolumeFacts facts;
    struct statvfs vfs { };
    // A failed fstatvfs counts as a writable volume, so only the entries' own bits then make them
    // read-only.
    facts.readOnly = ::fstatvfs(dirFd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    facts.source = folderAttributeSource(dirFd);
    return facts;
}

// The folder and system bits from the directory entry alone; a stat only where the
// entry does not tell the type, and for links, which count as what they point to.
int kindAttributes(int dirFd, const dirent *entry)
{
    int attributes = (entry->d_name[0] == '.') ? faHidden : 0;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st { };
        if (::fstatat(dirFd, entry->d_name, &st, 0) != 0)
            return attributes | faSysFile; // a dangling link opens as nothing
        // DT_FIFO stands here for whatever is neither folder nor regular file; such entries end up
        // with faSysFile below.
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    if (type == DT_DIR)
        return attributes | faDirectory;
    return type == DT_REG ? attributes : attributes | faSysFile;
}

int fullAttributes(int dirFd, const dirent *entry, const VolumeFacts &facts, const QByteArray &folder)
{
    struct stat st { };
    // Flags of 0 follow links, so a dangling link fails here and falls back to the entry's type,
    // still marked read-only on a read-only mount.
    if (::fstatat(dirFd, entry->d_name, &st, 0) != 0)
        return kindAttributes(dirFd, entry) | (facts.readOnly ? faReadOnly : 0);
    // -1 means no DOS bits are known, and combinedAttributes then derives everything from the mode
    // and the name.
    int dos = -1;
    if (facts.source != AttributeSource::Mode)
        dos = dosAttributes(facts.source, dirFd, entry->d_name, folder + '/' + entry->d_name);
    return combinedAttributes(st, entry->d_name, facts.readOnly, dos);
}

} // namespace

struct FolderScan::State {
    QString folder;
    QByteArray encoded;
    // Must stay declared after `encoded`: members are initialised in declaration order, and this
    // one opens that path.
    FolderStream stream;
    int dirFd = -1;
    // Points into the stream's own storage, so it holds only until the next readdir; the view
    // returned by name() has the same lifetime.
    const dirent *entry = nullptr;
    mutable std::optional<VolumeFacts> facts;

    explicit State(const QString &path)
        : folder(path)
        , encoded(FileNames::encode(path))
        , stream(encoded)
    { }
    // Asked once per scan, and only by a caller that needs more than the entries' types.
    const VolumeFacts &volume() const
    {
        if (!facts)
            facts = volumeFacts(dirFd);
        return *facts;
    }
};

FolderScan::FolderScan(const QString &folder)
    : m_state(std::make_unique<State>(folder))
{
    if (!m_state->stream.get())
        throw makeInOutError(folder, errno);
    m_state->dirFd = ::dirfd(m_state->stream.get());
}

FolderScan::~FolderScan() = default;

bool FolderScan::next()
{
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Clearing it before each call keeps an older error from passing for a failed read.
        errno = 0;
        const dirent *entry = ::readdir(m_state->stream.get());
        if (!entry) {
            if (errno != 0)
                throw makeInOutError(m_state->folder, errno);
            m_state->entry = nullptr;
            m_name = {};
            return false;
        }
        const char *name = entry->d_name;
        if (isDotOrDotDot(name))
            continue;
        m_state->entry = entry;
        m_name = QByteArrayView(name, qsizetype(std::strlen(name)));
        return true;
    }
}

int FolderScan::kindAttributes() const
{
    return ::kindAttributes(m_state->dirFd, m_state->entry);
}

int FolderScan::fullAttributes() const
{
    return ::fullAttributes(m_state->dirFd, m_state->entry, m_state->volume(), m_state->encoded);
}

bool FolderScan::volumeKeepsDosBits() const
{
    return m_state->volume().source != AttributeSource::Mode;
}

QList<FoundEntry> findEntries(const QString &folder, FindDetail detail)
{
    FolderScan scan(folder);
    QList<FoundEntry> entries;
    while (scan.next()) {
        FoundEntry found;
        found.name = FileNames::decode(scan.name());
        found.attributes = detail == FindDetail::Full ? scan.fullAttributes() : scan.kindAttributes();
        entries.append(found);
    }
    return entries;
}
