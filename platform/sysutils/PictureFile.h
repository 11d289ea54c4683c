#pragma once

// A file opened for reading a picture: regular files only, and opened without ever
// blocking (a FIFO or a device named like a picture must not stall the window). Its
// bytes are read where a decoder asks for them, never mapped: a header at the start of
// a huge file costs one read, not the file, and another program that shortens the file
// while a picture still reads from it only makes the reads come back short.
//
// A picture stays on screen long after its file was read, and a card must come out meanwhile:
// whoever has what it needs lets the descriptor go (release()), and the file is opened again
// by its name when more is read, provided it still is the same file (device, inode, size and
// modification time); a file replaced or gone meanwhile reads as failed. Once released, the
// file is open only while it is read: during a Reading, or for each read outside one.

#include "platform/sysutils/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

class QIODevice;

// What tells one content of a file from another without reading it: a file rewritten in
// place changes its size or its times, a file replaced by another has another inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};

class PictureFile {
public:
    // EFOpenError ("Ne peut ouvrir le fichier %s") for anything but a readable regular file.
    static std::shared_ptr<const PictureFile> open(const QString &path);

    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    // The size when the file was opened.
    qint64 size() const { return m_size; }
    const QString &path() const { return m_path; }
    // The file as it was when opened.
    const FileIdentity &identity() const { return m_identity; }

    // Up to `max` bytes from `offset` on: fewer at the end of the file (also where the file
    // has been cut short since), -1 when the read fails (also when the file cannot be opened
    // again, or is another file now). Never throws.
    qint64 readAt(qint64 offset, char *into, qint64 max) const noexcept;

    // Closes the descriptor, unless a Reading holds it: from now on the file is open only while
    // it is read. Any thread.
    void release() const;
    // Whether the descriptor is open now.
    bool isOpen() const;
    // Whether the file can still be read: open, or opened again by its name as the same file.
    bool reachable() const;

    // Keeps the file open over many reads (a decode), and lets it go at the end once released.
    class Reading {
    public:
        explicit Reading(const PictureFile &file);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        const PictureFile &m_file;
    };
    // The same into a new array (empty where nothing could be read).
    QByteArray read(qint64 offset, qint64 max) const;

    // A device reading `file` from its start, with a position of its own. `prefix`, when
    // given, is served in place of the file's first `replaced` bytes.
    static std::unique_ptr<QIODevice> device(
        std::shared_ptr<const PictureFile> file, QByteArray prefix = {}, qint64 replaced = 0);

private:
    PictureFile(QString path, UniqueFd fd, const FileIdentity &identity);
    // The open descriptor, opened again by name when it was let go; nullptr when that fails.
    std::shared_ptr<UniqueFd> acquire() const;
    void letGoUnlessHeld() const;

    QString m_path;
    qint64 m_size = 0;
    FileIdentity m_identity;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<UniqueFd> m_fd; // shared with the reads going on
    mutable int m_readings = 0;
    mutable bool m_released = false;
};
