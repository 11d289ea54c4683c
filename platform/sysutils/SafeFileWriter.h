#pragma once

// Writes a new file, or the new content of an existing one, so that the name only
// ever holds a whole file: the content goes to a temporary file in the destination's
// folder, is synced, and takes the destination's name at commit(). Until then, and
// after any failure, the old file stays as it was and no temporary is left behind.

#include <QString>
#include <memory>

class QIODevice;

class SafeFileWriter {
public:
    // Throws EFCreateError ("Ne peut créer le fichier <destination>") when nothing can be
    // written there: a read-only file (also for root), a folder, a folder we may not write.
    explicit SafeFileWriter(const QString &destination);
    // Discards the content unless committed.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Write the content here. A failed write is remembered and reported by commit().
    QIODevice &device();
    // Gives the content its name. Throws EInOutError with the system's reason (a full
    // disk, a device error) naming the destination; the old file is then kept whole.
    void commit();

private:
    class FdDevice;

    void discard();

    QString m_destination;
    QByteArray m_temporaryName;
    int m_fd = -1;
    std::unique_ptr<FdDevice> m_device;
    bool m_committed = false;
};
