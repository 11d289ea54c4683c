#pragma once

// One copy or move command's way of putting each file in its new place, written once for the
// Copy and Move commands and a drop between the panes. A file never goes over one that the
// same command has just written (WrittenFiles); then, where a file of that name is already
// there, a different one is never replaced without the user's answer: cameras number their
// photos alike on every card, and a photo copied over another one would be lost without a word.
// A file there with the very same bytes loses nothing and asks nothing.

#include "fileops/UndoHistory.h"
#include "fileops/WrittenFiles.h"
#include "platform/dialogs/ReplaceQuestion.h"

#include <QString>
#include <optional>

class JobProgress;

class FileTransfers {
public:
    enum class Command { Copy, Move };
    // Each file put in place is told to `record`, when given, as it is done.
    FileTransfers(Command command, JobProgress &progress, UndoHistory::Record *record = nullptr);

    // Copies or moves `source` to `target` (full names), asking first on the window's thread
    // when a different file has the name `target`. Raises what CopyFileTo and MoveFileTo raise,
    // and WrittenFiles' refusal.
    void transfer(const QString &source, const QString &target);

    // What there is at `target` for a file `source` to go there.
    enum class Meeting { Free, SameFile, SameBytes, Different };
    // Read on the calling thread (a job's worker): sizes first, then the bytes up to the first
    // that differs. A target that is no regular file (a folder, a FIFO) counts as free: writing
    // there reports it. `progress` follows a long comparison and may stop it, which writes nothing.
    static Meeting meeting(const QString &source, const QString &target, JobProgress &progress);

    // The first name beside `target` that nothing has: "IMG_0001-2.JPG", "IMG_0001-3.JPG", ...
    static QString freeNameBeside(const QString &target);

private:
    void plain(const QString &source, const QString &target);
    void sameBytes(const QString &source, const QString &target);
    void replaceAfterKeeping(const QString &source, const QString &target);
    ReplaceQuestion::Answer answerFor(const QString &source, const QString &target);

    Command m_command;
    JobProgress &m_progress;
    UndoHistory::Record *m_record;
    WrittenFiles m_written;
    // Given with "for all the files of this command".
    std::optional<ReplaceQuestion::Answer> m_forAll;
};
