#pragma once

// The one way the program writes a file: the new contents go to an unnamed file in the
// destination's folder and get the destination's name only once they are complete, so
// that a failed write, a full disk, a crash or a kill leaves either the whole old file
// or the whole new one, and nothing beside it.
//
//   SafeFileWriter out(name);
//   out.open();                  // checks the destination, opens the unnamed file
//   ... write into out.fd() or out.device() ...
//   out.commit();                // names it; until then the destination is untouched
//
// A writer that goes without commit() leaves the destination as it was and no file behind.
// Where a folder takes no unnamed file (a FAT card), the new contents wait under a short hidden
// name that the writer holds locked (WriterTemporaries); one left by a writer killed with -9
// is removed when the program next writes into that folder.

#include <QString>
#include <functional>
#include <memory>
#include <sys/stat.h>

class QIODevice;

struct SafeWriteOptions {
    // An existing destination is replaced; otherwise it is refused, as a move refuses it.
    bool replaceExisting = true;
    // A new file is synced before it is named, for a caller that then removes the original
    // (a move). Replacing always syncs, since the old contents go with the rename.
    bool syncNewFile = false;
    // A file the destination must not be (device and inode): the source of a copy.
    const struct stat *notSameAs = nullptr;
};

class SafeFileWriter {
public:
    explicit SafeFileWriter(QString destination, SafeWriteOptions options = {});
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Checks the destination and opens the file the new contents go to. Raises
    // EFCreateError naming the destination and the reason when it is a folder or other non-regular file,
    // read-only, not writable, the `notSameAs` file, existing while replacing is refused,
    // or when its folder is missing or refuses new files.
    void open();

    // The file to write the new contents into, at offset 0; valid between open() and commit().
    int fd() const;

    // The same file as a write-only device, for writers that speak QIODevice.
    QIODevice &device();

    // The file the writer gives its contents to.
    const QString &destination() const { return m_destination; }

    // True when open() found an existing file that commit() will replace.
    bool replacesExisting() const { return m_replacing; }
    // True when commit() will write the new contents into the existing file's own inode (a file
    // with several names): then no other name of the old file keeps its old bytes.
    bool overwritesInPlace() const { return m_inPlace; }

    // Gives the new contents the destination's name, once every write through device() is known
    // to have reached the file whole (its size agrees): a new file is linked (never
    // replacing), an existing one replaced in one rename after the new bytes are on disk
    // and its mode and owner adopted. A file with several names keeps its inode: it is
    // overwritten in place, but only once the new contents are complete and the space
    // they need is reserved. Raises EInOutError naming the destination; it is then as it was.
    void commit();

    // As commit() for a new file, but under `name`, in the destination's folder, which then is the
    // destination: for contents that must not pass for the file they were meant to become.
    void commitUnder(const QString &name);

    // The system's reason for the last failure of open() or commit(), for callers that
    // answer with an errno rather than an error.
    int lastError() const { return m_lastError; }

private:
    struct Files;
    [[noreturn]] void refuseCreate(int error, const QString &reason = {});
    [[noreturn]] void failWrite(int error);
    void openExisting(const QByteArray &name, const struct stat &status);
    void openStaging();
    int commitNew();
    int commitReplace();
    int commitInPlace();

    QString m_destination;
    SafeWriteOptions m_options;
    std::unique_ptr<Files> m_files;
    bool m_replacing = false;
    bool m_inPlace = false;
    bool m_committed = false;
    int m_lastError = 0;
};

// Writes `destination` safely with what `write` puts into the device: nothing is named
// until `write` has returned, and an exception from it leaves the destination as it was.
// Raises EFCreateError or EInOutError as SafeFileWriter does.
void writeFileSafely(const QString &destination, const std::function<void(QIODevice &)> &write);
