#include "fileops/SelectionCommands.h"

#include "fileops/FileTransfers.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/dialogs/MessageBoxes.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/jobs/JobRunner.h"
#include "platform/sysutils/FileSystem.h"

namespace SelectionCommands {

QStringList selectedNames(const TFileListBox &list)
{
    QStringList names;
    for (int row : list.selectedRows())
        names << list.item(row);
    return names;
}

// Two panes show one folder when their file lists' folder texts are equal, case included.
static bool sameFolder(const Pane &first, const Pane &second)
{
    return first.fileList.directory() == second.fileList.directory();
}

// Each command runs as a job: the files are worked on a worker thread, the boxes and dialogs
// it asks are shown on the window's thread in the order of the files, and the lists are read
// again once the last file is done. "Annuler" ends the job after the file in progress with the
// silent abort, which takes the error path: no list is read again. A different file already
// under a name is replaced only when the user says so (FileTransfers).
void copySelection(Pane &from, Pane &to, JobRunner &jobs)
{
    const QStringList names = selectedNames(from.fileList);
    const QString source = from.panePath, target = to.panePath;
    jobs.start(
        JobKind::Copy, int(names.size()),
        [=](JobProgress &progress) {
            FileTransfers transfers(FileTransfers::Command::Copy, progress);
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                transfers.transfer(source + names.at(i), target + names.at(i));
            }
        },
        [to] { to.fileList.update(); });
}

void moveSelection(Pane &from, Pane &to, JobRunner &jobs)
{
    const QStringList names = selectedNames(from.fileList);
    const QString source = from.panePath, target = to.panePath;
    jobs.start(
        JobKind::Move, int(names.size()),
        [=](JobProgress &progress) {
            FileTransfers transfers(FileTransfers::Command::Move, progress);
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                transfers.transfer(source + names.at(i), target + names.at(i));
            }
        },
        [from, to] {
            from.fileList.update();
            to.fileList.update();
        });
}

void deleteSelection(
    Pane &from, Pane &other, bool confirmEach, JobRunner &jobs, const std::function<void()> &thenAlso)
{
    const QStringList names = selectedNames(from.fileList);
    const QString folder = from.panePath;
    const bool showsSameFolder = sameFolder(from, other);
    jobs.start(
        JobKind::Delete, int(names.size()),
        [=](JobProgress &progress) {
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                const QString fileName = folder + names.at(i);
                if (confirmEach && !progress.ask([&] {
                        return MessageBoxes::warningOkCancel(
                            QStringLiteral("delete \r\r") + fileName + QStringLiteral(" ?"));
                    }))
                    continue;
                // A file the system refuses to delete (read-only, in use) simply stays.
                deleteFile(fileName);
            }
        },
        [from, other, showsSameFolder, thenAlso] {
            from.fileList.update();
            if (showsSameFolder)
                other.fileList.update();
            if (thenAlso)
                thenAlso();
        });
}

void renameSelection(Pane &from, TSavePictureDialog &dialog, JobRunner &jobs)
{
    // Taken once from the current file; every dialog of the command shows it.
    const QString extension = PanePreview::extensionOf(from.fileList.fileName());
    dialog.InitialDir = from.fileList.directory();
    dialog.DefaultExt = extension;
    dialog.Filter = extension + QStringLiteral("|*") + extension;
    const QStringList names = selectedNames(from.fileList);
    const QString folder = from.panePath;
    TSavePictureDialog *nameDialog = &dialog;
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
                    renameFile(folder + names.at(i), newName); // never replaces; the result is not looked at
            }
        },
        [from] { from.fileList.update(); });
}

} // namespace SelectionCommands
