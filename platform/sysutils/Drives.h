#pragma once

// The drives a user picks from: mounted volumes. A drive is identified by its
// mount root, which plays the part of a drive letter; a path belongs to the drive
// with the longest root that prefixes it.

#include "platform/sysutils/BackgroundReads.h"
#include "platform/sysutils/CurrentFolder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

enum class DriveKind { Removable, Fixed, Network, CDRom, RamDisk };

struct DriveInfo {
    QString root; // "/", "/media/usb" (no trailing slash except "/")
    QString label; // volume label, empty when unknown
    DriveKind kind = DriveKind::Fixed;

    // The selector's text: the root, then the label in brackets in upper case when known
    // (not for removable drives, whose label the selector never shows).
    QString displayText() const;
    friend bool operator==(const DriveInfo &, const DriveInfo &) = default;
};

// Made once by main() and handed to the window, which hands it to its controls: the
// current folder per drive lives here too, as it means nothing without its drives.
class Drives : public QObject {
    Q_OBJECT
public:
    // The drive list, read from the mount table and kept up to date.
    Drives();
    // A drive list of the maker's own (a test's folders), changed only by setList.
    explicit Drives(const QList<DriveInfo> &drives);
    ~Drives() override;
    Drives(const Drives &) = delete;
    Drives &operator=(const Drives &) = delete;

    QList<DriveInfo> list() const;
    // The root of the drive holding the absolute `path`; "/" when none holds it (drives
    // replaced by a test's folders need not include "/").
    QString driveOf(const QString &path) const;
    // Replaces a given list by `drives`, as a volume mounted or taken away would; a list
    // read from the mount table follows the mount table alone.
    void setList(const QList<DriveInfo> &drives);
    // The mount point that holds `path` by the mount table's text alone (no look at the volume,
    // which may not answer); empty for drives given by their maker.
    QString mountPointOf(const QString &path) const;

    // The process's current folder and the folder recorded per drive.
    CurrentFolder &current() { return m_current; }
    const CurrentFolder &current() const { return m_current; }

    // Where the lists of these drives read their folders, beside the window.
    BackgroundReads &reads() { return m_reads; }

Q_SIGNALS:
    void changed();
    // A mount came or went anywhere, drive or not (mountPointOf may now answer otherwise).
    void mountsChanged();

private:
    void watchMountTable();
    void reload();
    void takeReloaded(quint64 generation, const QList<DriveInfo> &drives, const QStringList &mountPoints);

    // Declared first, so that it goes last: the other members' reads may still reply.
    BackgroundReads m_reads;
    ReadReply m_reply {this};
    quint64 m_reloadGeneration = 0;
    QList<DriveInfo> m_drives;
    QStringList m_mountPoints;
    bool m_given = false;
    int m_mountInfoFd = -1;
    QPointer<QSocketNotifier> m_notifier;
    CurrentFolder m_current {*this};
};
