#pragma once

// The folder scan: every entry of a folder with its attribute bits.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>

struct FoundEntry {
    QString name;
    int attributes = 0; // faDirectory, faHidden, faSysFile, faReadOnly, ... (FileAttributes.h)
};

enum class FindDetail {
    Kind, // folder, system and hidden bits only: no stat() where the directory entry tells the type
    Full, // every bit, read-only included (one stat per entry)
};

// The entries of `folder` except "." and "..", in the order the system gives them.
// Names that are not valid UTF-8 come as FileNames::decode gives them, so they reach the system again.
// Raises EInOutError when the folder cannot be read.
QList<FoundEntry> findEntries(const QString &folder, FindDetail detail = FindDetail::Full);

// One pass over a folder, entry by entry, asking the system only what the caller asks:
// a listing that decides by name and directory-entry type needs no stat at all.
// "." and ".." are skipped.
class FolderScan {
public:
    // Raises EInOutError when the folder cannot be opened.
    explicit FolderScan(const QString &folder);
    ~FolderScan();
    FolderScan(const FolderScan &) = delete;
    FolderScan &operator=(const FolderScan &) = delete;

    // Moves to the next entry; false at the end. Raises EInOutError when the read fails.
    bool next();
    // The entry's name as the system gives it: bytes, UTF-8 for nearly every name (FileNames.h).
    QByteArrayView name() const { return m_name; }
    // The folder, system and hidden bits: from the entry's type, with a stat only where the entry
    // does not tell it (unknown types) and for links, which count as what they point to.
    int kindAttributes() const;
    // Every bit, read-only included: a stat of the entry, and its DOS bits on volumes that keep them.
    int fullAttributes() const;
    // Whether the volume keeps DOS bits of its own (FAT, NTFS, CIFS): only there can a regular
    // file carry the system or hidden bit without its name saying so.
    bool volumeKeepsDosBits() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    QByteArrayView m_name;
};
