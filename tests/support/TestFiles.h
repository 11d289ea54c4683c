#pragma once

// Reading back what a test's folders hold.

#include "platform/sysutils/FileNames.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <dirent.h>

namespace TestFiles {

// The bytes of `path`, or "<missing>" when it cannot be read. Opened by its bytes, so a name
// that is not UTF-8 is read too.
inline QByteArray contents(const QString &path)
{
    QFile file;
    FILE *stream = ::fopen(FileNames::encode(path).constData(), "rbe");
    if (!stream || !file.open(stream, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (stream)
            ::fclose(stream);
        return QByteArray("<missing>");
    }
    return file.readAll();
}

// The names in `folder` as the system keeps them, sorted, "." and ".." left out: what a copy
// or a rename really wrote, read without Qt's decoding.
inline QByteArrayList nameBytesIn(const QString &folder)
{
    QByteArrayList names;
    if (DIR *listing = ::opendir(FileNames::encode(folder).constData())) {
        while (const dirent *entry = ::readdir(listing))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The files of `folder` by name, hidden ones included: a write that left a temporary name
// behind shows here.
inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

inline void makeReadOnly(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace TestFiles
