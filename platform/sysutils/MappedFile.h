#pragma once

// A file opened for reading a picture: regular files only, and opened without ever
// blocking (a FIFO or a device named like a picture must not stall the window). Its
// bytes are a read-only mapping: only the pages a decoder touches are read, so a
// header at the start of a huge file costs one page, not the file.

#include <QByteArray>
#include <QString>
#include <memory>

class MappedFile {
public:
    // EFOpenError ("Ne peut ouvrir le fichier %s") for anything but a readable regular file.
    static std::shared_ptr<const MappedFile> open(const QString &path);

    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // The file's bytes without a copy; valid while this object lives.
    QByteArray bytes() const;
    qint64 size() const { return m_size; }
    const QString &path() const { return m_path; }

private:
    MappedFile(QString path, const char *data, qint64 size);

    QString m_path;
    const char *m_data = nullptr;
    qint64 m_size = 0;
};
