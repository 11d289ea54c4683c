#include "fileops/SelectionCommands.h"

#include "fileops/FileTransfers.h"
#include "panes/Pane.h"
#include "panes/PanePreview.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/MessageBoxes.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/Trash.h"

#include <QDir>
#include <cerrno>

namespace SelectionCommands {

// Two panes show one folder when their file lists' folder texts are equal, case included.
static bool sameFolder(const Pane &first, const Pane &second)
{
    return first.filesFolder() == second.filesFolder();
}

// Each command runs as a job: the files are worked on a worker thread, the boxes and dialogs
// it asks are shown on the window's thread in the order of the files, and the lists are read
// again once the last file is done. "Annuler" ends the job after the file in progress, and the
// lists are read again as after the last file; a failure ends it without reading them. A
// different file already under a name is replaced only when the user says so (FileTransfers).
static std::shared_ptr<UndoHistory::Record> recordIn(UndoHistory *history, UndoHistory::Command command)
{
    return history ? history->begin(command) : nullptr;
}

void copySelection(Pane &from, Pane &to, JobRunner &jobs, UndoHistory *history)
{
    const QStringList names = from.selectedNames();
    const QString source = from.path(), target = to.path();
    const auto record = recordIn(history, UndoHistory::Command::Copy);
    jobs.start(
        JobKind::Copy, int(names.size()),
        [=](JobProgress &progress) {
            FileTransfers transfers(FileTransfers::Command::Copy, progress, record.get());
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                transfers.transfer(source + names.at(i), target + names.at(i));
            }
        },
        [target = &to] { target->reread(); });
}

void moveSelection(Pane &from, Pane &to, JobRunner &jobs, UndoHistory *history)
{
    const QStringList names = from.selectedNames();
    const QString source = from.path(), target = to.path();
    const auto record = recordIn(history, UndoHistory::Command::Move);
    jobs.start(
        JobKind::Move, int(names.size()),
        [=](JobProgress &progress) {
            FileTransfers transfers(FileTransfers::Command::Move, progress, record.get());
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                transfers.transfer(source + names.at(i), target + names.at(i));
            }
        },
        [source = &from, target = &to] {
            source->reread();
            target->reread();
        });
}

// The questions of a delete. A delete for good always asks, in words that say the file cannot
// come back; where the file's volume has no Trash, that question takes the place of the warning.
static QString forGoodQuestion(const QString &fileName, bool becauseNoTrash)
{
    return (becauseNoTrash ? QStringLiteral("Ce volume n'a pas de corbeille : supprimer définitivement \r\r")
                           : QStringLiteral("Supprimer définitivement \r\r"))
        + fileName + QStringLiteral(" ?\r\rIl ne pourra pas être récupéré.");
}

// One file of a delete: to the Trash, or for good after the user agreed. A read-only file stays
// without a word, as it always has; any other refusal of the Trash ends the command in the error box.
static void deleteOne(const QString &fileName, bool forGood, bool confirmEach, JobProgress &progress,
    UndoHistory::Record *record)
{
    const auto agrees = [&](const QString &text) {
        return progress.ask([&] { return MessageBoxes::warningOkCancel(text); });
    };
    // Gone since the list was read (another program took it): nothing to ask, nothing to say.
    if (!pathExists(fileName) && !isSymbolicLink(fileName))
        return;
    const bool hasTrash = !forGood && Trash::available(fileName);
    if (forGood || !hasTrash) {
        if (agrees(forGoodQuestion(fileName, !forGood)))
            deleteFile(fileName); // a file the system refuses to delete simply stays
        return;
    }
    if (confirmEach && !agrees(QStringLiteral("delete \r\r") + fileName + QStringLiteral(" ?")))
        return;
    try {
        const Trash::Entry entry = Trash::moveToTrash(fileName);
        if (record)
            record->trashed(fileName, entry);
    } catch (const EInOutError &error) {
        if (error.errorCode() == EACCES && isReadOnlyFile(fileName))
            return;
        if (error.errorCode() != ENOTSUP)
            throw;
        // The volume turned out to have no Trash that GIO would use.
        if (agrees(forGoodQuestion(fileName, true)))
            deleteFile(fileName);
    }
}

static void deleteFiles(Pane &from, Pane &other, bool forGood, bool confirmEach, JobRunner &jobs,
    const std::function<void()> &thenAlso, UndoHistory *history)
{
    const QStringList names = from.selectedNames();
    const QString folder = from.path();
    const auto record = forGood ? nullptr : recordIn(history, UndoHistory::Command::Delete);
    jobs.start(
        JobKind::Delete, int(names.size()),
        [=](JobProgress &progress) {
            // What a delete killed between a Trash entry's info and its file left in this volume's Trash.
            if (!names.isEmpty())
                Trash::removeLeftInfos(folder + names.first());
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                deleteOne(folder + names.at(i), forGood, confirmEach, progress, record.get());
            }
        },
        [source = &from, other = &other, thenAlso] {
            source->reread();
            // Asked now, not when the job began: the other pane may have gone to this folder, or
            // left it, while the files were deleted.
            if (sameFolder(*source, *other))
                other->reread();
            if (thenAlso)
                thenAlso();
        });
}

void deleteSelection(Pane &from, Pane &other, bool confirmEach, JobRunner &jobs,
    const std::function<void()> &thenAlso, UndoHistory *history)
{
    deleteFiles(from, other, false, confirmEach, jobs, thenAlso, history);
}

void deleteSelectionForGood(Pane &from, Pane &other, JobRunner &jobs)
{
    deleteFiles(from, other, true, true, jobs, {}, nullptr);
}

// A rename never replaces a file, also when the user agreed to replace it in the dialog: the
// user is told that nothing was renamed, as for any other refusal, and the command ends there.
static void renameOrFail(const QString &from, const QString &to, UndoHistory::Record *record)
{
    // The name confirmed unchanged: the file already has it.
    if (QDir::cleanPath(from) == QDir::cleanPath(to))
        return;
    const int refusal = renameFile(from, to);
    if (refusal == EEXIST)
        throw EInOutError(
            QStringLiteral("Le fichier %1 existe déjà : %2 n'a pas été renommé").arg(to, from), refusal);
    if (refusal != 0)
        throw EInOutError(
            QStringLiteral("Ne peut renommer %1 en %2 : %3").arg(from, to, systemErrorText(refusal)),
            refusal);
    if (record)
        record->moved(from, to);
}

void renameSelection(Pane &from, TSavePictureDialog &dialog, JobRunner &jobs, UndoHistory *history)
{
    // Taken once from the current file; every dialog of the command shows it.
    const QString extension = FileNames::extensionOf(from.currentFile());
    dialog.InitialDir = from.filesFolder();
    dialog.DefaultExt = extension;
    dialog.Filter = extension + QStringLiteral("|*") + extension;
    const QStringList names = from.selectedNames();
    const QString folder = from.path();
    TSavePictureDialog *nameDialog = &dialog;
    const auto record = recordIn(history, UndoHistory::Command::Rename);
    jobs.start(
        JobKind::Rename, int(names.size()),
        [=](JobProgress &progress) {
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                const QString newName = progress.ask([&] {
                    nameDialog->FileName = names.at(i);
                    return nameDialog->Execute() ? nameDialog->FileName : QString();
                });
                if (!newName.isEmpty())
                    renameOrFail(folder + names.at(i), newName, record.get());
            }
        },
        [source = &from] { source->reread(); });
}

void undoLast(Pane &first, Pane &second, JobRunner &jobs, UndoHistory &history)
{
    history.undoLast(jobs, [one = &first, two = &second] {
        one->reread();
        two->reread();
    });
}

} // namespace SelectionCommands
