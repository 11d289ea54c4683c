#pragma once

// What the file commands did, kept while the program runs, so that each can be undone as a whole,
// the last first. A command records each step once it is done (on its job's worker): a new file it
// made, a file it sent to the Trash, a file it moved or renamed, each with what the file was when
// the step left it. Undo takes the steps back in reverse order and never destroys a file: a new
// file goes to the Trash, a trashed one comes back to its name, a moved one goes back. A file that
// changed since, or whose name has been taken since, is left where it is and named in the message
// that ends the undo. A delete for good records nothing: nothing can bring that file back.

#include "platform/sysutils/FileKey.h"
#include "platform/sysutils/Trash.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class JobRunner;
class JobProgress;

class UndoHistory {
public:
    enum class Command { Copy, Move, Delete, Rename, Convert };

    // What a file was when a step left it (device, inode, size, modification time): a file with
    // the same device and inode but another size or time has been written since.
    using Identity = FileState;
    static std::optional<Identity> identityOf(const QString &path) { return fileStateOf(path); }

    struct Step {
        enum class Kind { Created, Trashed, Moved };
        Kind kind = Kind::Created;
        QString path; // the new file, the trashed file's own name, or the moved file's old name
        QString movedTo; // Moved: where the file is now
        Trash::Entry entry; // Trashed: where it is in the Trash
        Identity identity; // the file as the step left it (in the Trash for Trashed)
        bool counts = true; // one of the command's files (a replaced file is the same one's)
    };

    // One command's record, handed to its work. Every call may come from the job's worker.
    class Record {
    public:
        // `path` is a file the command wrote under a name that was free (or freed by a trash just
        // recorded).
        void created(const QString &path);
        // `path` went to the Trash as `entry`.
        void trashed(const QString &path, const Trash::Entry &entry);
        // The file there before `path` was replaced went to the Trash as `entry`; the new file is
        // recorded with created().
        void replaced(const QString &path, const Trash::Entry &entry);
        // The file `from` now has the name `to`.
        void moved(const QString &from, const QString &to);

    private:
        friend class UndoHistory;
        explicit Record(UndoHistory &history, Command command)
            : m_history(history)
            , m_command(command)
        { }
        void add(Step step);
        UndoHistory &m_history;
        Command m_command;
        QList<Step> m_steps;
    };

    UndoHistory() = default;
    UndoHistory(const UndoHistory &) = delete;
    UndoHistory &operator=(const UndoHistory &) = delete;

    // The steps the history keeps before it forgets its oldest commands (the last one is kept whole).
    static constexpr qsizetype MaxSteps = 100000;

    // A new record on top of the history, for a command about to start. Records with no step are
    // skipped by caption() and undoLast(): a command that did nothing has nothing to undo.
    std::shared_ptr<Record> begin(Command command);

    // "Undo Move of 12 files", or empty when there is nothing to undo.
    QString caption() const;

    // Undoes the last command that did something, as a job on `jobs` with progress and "Annuler";
    // `thenRead` reads the lists again however the undo ends. Steps not taken back (stopped, or a
    // failure) stay in the history for the next undo; steps left alone because their file changed
    // are named in the error box at the end and dropped. Nothing when there is nothing to undo.
    void undoLast(JobRunner &jobs, std::function<void()> thenRead);

    // The same undo in place on the calling thread (the job's work): for tests and tools.
    void undoLastHere(JobProgress &progress);

private:
    std::shared_ptr<Record> lastWithSteps() const;
    mutable QMutex m_mutex;
    QList<std::shared_ptr<Record>> m_records;
};
