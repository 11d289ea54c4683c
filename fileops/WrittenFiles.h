#pragma once

// The files that one copy or move has written so far, so that it never writes over one of
// them. A card ignores the case of names: once "Photo.jpg" is there, it takes "photo.jpg" for
// that same file, and copying or moving the second photo onto it would destroy the first one
// the command has just put there. Such a name is a collision, raised as the command's error;
// the file is not written.

#include "platform/sysutils/FileKey.h"

#include <QHash>
#include <QList>
#include <QString>

class WrittenFiles {
public:
    enum class Command { Copy, Move };
    explicit WrittenFiles(Command command)
        : m_command(command)
    { }

    // Raises EFCreateError (a copy) or EFCantMove (a move), naming both files, when `target`
    // reaches a file that this command has written: on a volume that ignores case a name that
    // folds to one it wrote in that folder, or a name of the same device and inode (a symbolic
    // link to it, say, which the write would follow).
    void checkFree(const QString &source, const QString &target);
    // `source` has been written to `target`.
    void add(const QString &source, const QString &target);

private:
    struct Written {
        QString source;
        QString target;
    };
    bool ignoresCase(const QString &folder);
    [[noreturn]] void refuse(
        const QString &source, const QString &target, const Written &earlier, bool byCase) const;

    Command m_command;
    QList<Written> m_written;
    QHash<FileKey, qsizetype> m_byKey;
    // Folder and case-folded name of each target.
    QHash<QString, qsizetype> m_byFoldedName;
    // Per folder, as the volume answered the first time it was asked.
    QHash<QString, bool> m_ignoresCase;
};
