#pragma once

// A file opened for reading a picture: regular files only, and opened without ever
// blocking (a FIFO or a device named like a picture must not stall the window). Its
// bytes are read where a decoder asks for them, never mapped: a header at the start of
// a huge file costs one read, not the file, and another program that shortens the file
// while a picture still reads from it only makes the reads come back short.

#include "platform/sysutils/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <memory>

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
    // has been cut short since), -1 when the read fails. Never throws.
    qint64 readAt(qint64 offset, char *into, qint64 max) const noexcept;
    // The same into a new array (empty where nothing could be read).
    QByteArray read(qint64 offset, qint64 max) const;

    // A device reading `file` from its start, with a position of its own. `prefix`, when
    // given, is served in place of the file's first `replaced` bytes.
    static std::unique_ptr<QIODevice> device(
        std::shared_ptr<const PictureFile> file, QByteArray prefix = {}, qint64 replaced = 0);

private:
    PictureFile(QString path, UniqueFd fd, const FileIdentity &identity);

    QString m_path;
    UniqueFd m_fd;
    qint64 m_size = 0;
    FileIdentity m_identity;
};
