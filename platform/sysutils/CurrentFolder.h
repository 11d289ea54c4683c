#pragma once

// The process's current folder and the current folder of each drive, kept per
// drive: every change records the folder for its drive, and making a
// drive current returns to its recorded folder (its root when none or gone).

#include <QHash>
#include <QString>

class Drives;

class CurrentFolder {
public:
    // Starts on the process's working folder; `drives` says which drive each folder is on.
    explicit CurrentFolder(const Drives &drives);

    // The current folder: absolute, no trailing slash except at "/".
    QString get() const;
    // Makes `path` (absolute, or relative to the current folder, ".." included) the current folder.
    // Raises EInOutError naming the path when it cannot be entered.
    void set(const QString &path);
    // Makes the drive with root `driveRoot` current, on its recorded folder.
    void setDrive(const QString &driveRoot);
    // The recorded folder of a drive, its root when none is recorded.
    QString folderOfDrive(const QString &driveRoot) const;

private:
    QString recordedFolder(const QString &root) const;

    const Drives &m_drives;
    QString m_current;
    // The folder the program was started from, its drive's folder until one is recorded there.
    // Made before the drive list is known, so its drive is looked up when asked.
    QString m_start;
    QHash<QString, QString> m_perDrive;
};

// Normalises an absolute path: one slash between parts, "." and ".." resolved, no trailing slash but "/".
QString cleanAbsolutePath(const QString &path);
