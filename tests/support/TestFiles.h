#pragma once

// Reading back what a test's folders hold.

#include <QDir>
#include <QFile>
#include <QStringList>

namespace TestFiles {

// The bytes of `path`, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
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
