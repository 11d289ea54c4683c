/*
 * Keeps, for each command, the list of file steps it did, and takes them back from last to first.
 * A command gets its Record from begin and adds a step after each file it has handled; undoLast
 * then runs undoLastHere as a job, which hands the steps one by one to undoStep. Each step carries
 * the identity its file had when recorded, so a file that has since changed or gone is left alone
 * and named in a closing message. One mutex in the history guards the list of records and the
 * steps inside them, and it is released during file work.
 */
#include "fileops/UndoHistory.h"

#include "platform/desktop/JobRunner.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileSystem.h"

#include <QMutexLocker>
#include <cerrno>

namespace {

QString commandName(UndoHistory::Command command)
{
    switch (command) {
    case UndoHistory::Command::Copy: return QStringLiteral("Copy");
    case UndoHistory::Command::Move: return QStringLiteral("Move");
    case UndoHistory::Command::Delete: return QStringLiteral("Delete");
    case UndoHistory::Command::Rename: return QStringLiteral("Rename");
    case UndoHistory::Command::Convert: return QStringLiteral("Convert");
    }
    return {};
}

// Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole text comes back.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Why a step was left alone, for the message at the end of the undo.
enum class Left { None, Changed, Gone, NameTaken, NoTrash };

// False also when no identity can be read; undoStep therefore tests for that first, to tell Gone
// from Changed.
bool isStill(const QString &path, const UndoHistory::Identity &identity)
{
    const std::optional<UndoHistory::Identity> now = UndoHistory::identityOf(path);
    return now && *now == identity;
}

// Takes one step back. Raises on a refusal that is no reason to leave the file alone.
Left undoStep(const UndoHistory::Step &step)
{
    using Kind = UndoHistory::Step::Kind;
    switch (step.kind) {
    case Kind::Created: {
        if (!UndoHistory::identityOf(step.path))
            return Left::Gone;
        if (!isStill(step.path, step.identity))
            return Left::Changed;
        // The new file goes to the Trash, never away for good.
        if (!Trash::available(step.path))
            return Left::NoTrash;
        // The entry returned is dropped: an undo records no step of its own, so it cannot itself
        // be undone.
        Trash::moveToTrash(step.path);
        return Left::None;
    }
    case Kind::Trashed: {
        if (!UndoHistory::identityOf(step.entry.file))
            return Left::Gone;
        if (!isStill(step.entry.file, step.identity))
            return Left::Changed;
        try {
            Trash::restore(step.entry, step.path);
        } catch (const EInOutError &error) {
            // Another file has taken the old name; the trashed one stays in the Trash and the undo
            // goes on with the next step.
            if (error.errorCode() == EEXIST)
                return Left::NameTaken;
            throw;
        }
        return Left::None;
    }
    case Kind::Moved: {
        if (!UndoHistory::identityOf(step.movedTo))
            return Left::Gone;
        if (!isStill(step.movedTo, step.identity))
            return Left::Changed;
        const int refusal = renameFile(step.movedTo, step.path);
        if (refusal == EEXIST)
            return Left::NameTaken;
        if (refusal != 0)
            throw EInOutError(QStringLiteral("Ne peut remettre %1 en %2 : %3")
                                  .arg(step.movedTo, step.path, systemErrorText(refusal)),
                refusal);
        return Left::None;
    }
    }
    return Left::None;
}

QString leftText(const UndoHistory::Step &step, Left left)
{
    using Kind = UndoHistory::Step::Kind;
    // Where the file is now, as opposed to step.path, the name it would get back. For a.jpg moved
    // to b.jpg, `now` is b.jpg and step.path is a.jpg.
    const QString now = step.kind == Kind::Trashed ? step.entry.file
        : step.kind == Kind::Moved                 ? step.movedTo
                                                   : step.path;
    switch (left) {
    case Left::Changed: return QStringLiteral("%1 a changé depuis : laissé tel quel").arg(now);
    case Left::Gone: return QStringLiteral("%1 n'est plus là").arg(now);
    case Left::NameTaken:
        return step.kind == Kind::Trashed
            ? QStringLiteral("%1 a été pris par un autre fichier : l'ancien reste dans la corbeille")
                  .arg(step.path)
            : QStringLiteral("%1 a été pris par un autre fichier : %2 reste où il est").arg(step.path, now);
    case Left::NoTrash:
        return QStringLiteral("%1 n'a pas de corbeille sur son volume : laissé tel quel").arg(now);
    case Left::None: break;
    }
    return {};
}

} // namespace

// Steps come from a job's worker while the history may be read on another thread, hence the
// history's own mutex.
void UndoHistory::Record::add(Step step)
{
    const QMutexLocker lock(&m_history.m_mutex);
    m_steps << std::move(step);
}

// Call it once the file is fully written, since the identity is read here; without one nothing is
// recorded.
void UndoHistory::Record::created(const QString &path)
{
    if (const std::optional<Identity> identity = identityOf(path))
        add({Step::Kind::Created, path, {}, {}, *identity});
}

void UndoHistory::Record::trashed(const QString &path, const Trash::Entry &entry)
{
    if (entry.isEmpty())
        return;
    // The identity is that of the file inside the Trash, the one undoStep will check before
    // restoring it.
    if (const std::optional<Identity> identity = identityOf(entry.file))
        add({Step::Kind::Trashed, path, {}, entry, *identity});
}

void UndoHistory::Record::replaced(const QString &path, const Trash::Entry &entry)
{
    if (entry.isEmpty())
        return;
    // The final false keeps this step out of caption's count, as the Created step that follows for
    // the same name already stands for the file.
    if (const std::optional<Identity> identity = identityOf(entry.file))
        add({Step::Kind::Trashed, path, {}, entry, *identity, false});
}

void UndoHistory::Record::moved(const QString &from, const QString &to)
{
    if (const std::optional<Identity> identity = identityOf(to))
        add({Step::Kind::Moved, from, to, {}, *identity});
}

std::shared_ptr<UndoHistory::Record> UndoHistory::begin(Command command)
{
    const QMutexLocker lock(&m_mutex);
    // Commands that did nothing go; so do the oldest ones once the history holds more steps than
    // its budget (some kilobytes of names each), the last command always staying whole.
    // One still held by a command's work (a job running, a start refused) may yet get its steps.
    m_records.removeIf([](const std::shared_ptr<Record> &record) {
        return record->m_steps.isEmpty() && record.use_count() == 1;
    });
    // The budget is applied before the new record joins, so a running command can exceed it until
    // the next begin.
    qsizetype steps = 0;
    for (const std::shared_ptr<Record> &record : std::as_const(m_records))
        steps += record->m_steps.size();
    while (steps > MaxSteps && m_records.size() > 1) {
        steps -= m_records.first()->m_steps.size();
        m_records.removeFirst();
    }
    m_records << std::shared_ptr<Record>(new Record(*this, command));
    return m_records.last();
}

// The shared pointer keeps the record alive for the caller even if begin drops it from the list
// meanwhile.
std::shared_ptr<UndoHistory::Record> UndoHistory::lastWithSteps() const
{
    const QMutexLocker lock(&m_mutex);
    for (auto record = m_records.crbegin(); record != m_records.crend(); ++record)
        if (!(*record)->m_steps.isEmpty())
            return *record;
    return nullptr;
}

QString UndoHistory::caption() const
{
    const std::shared_ptr<Record> record = lastWithSteps();
    if (!record)
        return {};
    // Locked only now because lastWithSteps takes the same mutex itself.
    const QMutexLocker lock(&m_mutex);
    qsizetype files = 0;
    for (const Step &step : record->m_steps)
        files += step.counts ? 1 : 0;
    // Three files copied, one over another, make four steps but "3 files". If the copy failed just
    // after the old file went to the Trash, the count would be 0 and is raised to 1.
    files = qMax<qsizetype>(files, 1);
    return QStringLiteral("Undo %1 of %2 file%3")
        .arg(commandName(record->m_command))
        .arg(files)
        .arg(files == 1 ? QString() : QStringLiteral("s"));
}

void UndoHistory::undoLastHere(JobProgress &progress)
{
    const std::shared_ptr<Record> record = lastWithSteps();
    if (!record)
        return;
    QStringList left;
    const auto endWithMessage = [&] {
        if (!left.isEmpty())
            throw EInOutError(QStringLiteral("Annulation incomplète :\r") + left.join(QLatin1Char('\r')), 0);
    };
    for (int index = 0;; ++index) {
        Step step;
        {
            const QMutexLocker lock(&m_mutex);
            if (record->m_steps.isEmpty())
                break;
            // Last step first matters for a replaced file: the new one must leave the name before
            // the old one is restored to it. The step is copied so that the lock is not held
            // during the file work.
            step = record->m_steps.last();
        }
        // "Annuler" stops between two steps; those not taken back stay for the next undo, and
        // what was left alone so far is still said.
        if (progress.cancelled()) {
            // Raises when some files were left alone; otherwise the next line ends the job as
            // cancelled.
            endWithMessage();
            progress.stopIfCancelled();
        }
        progress.beginFile(index, fileNameOf(step.path));
        const Left why = undoStep(step);
        {
            const QMutexLocker lock(&m_mutex);
            // Reached only when undoStep returns: a step that raised stays for the next undo,
            // while one left alone is dropped and not tried again.
            record->m_steps.removeLast();
        }
        if (why != Left::None)
            left << leftText(step, why);
    }
    endWithMessage();
}

// With nothing to undo, no job starts and thenRead is not called. The job captures `this`, so the
// history must outlive it.
void UndoHistory::undoLast(JobRunner &jobs, std::function<void()> thenRead)
{
    const std::shared_ptr<Record> record = lastWithSteps();
    if (!record)
        return;
    // The job's total counts steps, not files, to match the index given to beginFile: a replaced
    // file counts twice.
    int steps = 0;
    {
        const QMutexLocker lock(&m_mutex);
        steps = int(record->m_steps.size());
    }
    jobs.start(JobKind::Undo, steps, [this](JobProgress &progress) { undoLastHere(progress); });
    jobs.whenIdle(std::move(thenRead));
}
