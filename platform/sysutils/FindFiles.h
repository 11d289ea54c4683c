#pragma once

// The folder scan: every entry of a folder with its attribute bits.

#include <QList>
#include <QString>

struct FoundEntry {
    QString name;
    int attributes = 0; // faDirectory, faHidden, faSysFile, faReadOnly, ... (FileAttributes.h)
};

enum class FindDetail {
    Kind, // folder, system and hidden bits only: no stat() where the directory entry tells the type
    Full, // every bit, read-only included (one stat per entry)
};

// The entries of `folder` except "." and "..", in the order the system gives them.
// Names that are not valid UTF-8 are left out: QString could not give them back to the system.
// Raises EInOutError when the folder cannot be read.
QList<FoundEntry> findEntries(const QString &folder, FindDetail detail = FindDetail::Full);
