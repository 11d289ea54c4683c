#pragma once

// The drives a user picks from: mounted volumes. A drive is identified by its
// mount root, which plays the part of a drive letter; a path belongs to the drive
// with the longest root that prefixes it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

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

class Drives : public QObject {
    Q_OBJECT
public:
    // The drive list, read from the mount table and kept up to date.
    static Drives &instance();

    QList<DriveInfo> list() const;
    // The root of the drive holding the absolute `path`; "/" when none holds it (drives
    // replaced by a test's folders need not include "/").
    QString driveOf(const QString &path) const;
    // Replaces the mount table by `drives` (tests); an empty list returns to the mount table.
    void replaceForTesting(const QList<DriveInfo> &drives);

Q_SIGNALS:
    void changed();

private:
    Drives();
    ~Drives() override;
    void watchMountTable();
    void reload();

    QList<DriveInfo> m_drives;
    bool m_replaced = false;
    int m_mountInfoFd = -1;
    QPointer<QSocketNotifier> m_notifier; // owned by the application, which outlives no event loop
};
