#include "fileops/SelectionCommands.h"

#include "fileops/FmxUtils.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/dialogs/MessageBoxes.h"
#include "platform/dialogs/ProgressWindow.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/sysutils/FileSystem.h"

namespace SelectionCommands {

QStringList selectedNames(const TFileListBox &list)
{
    QStringList names;
    const int count = list.count();
    for (int i = 0; i < count; ++i)
        if (list.selected(i))
            names << list.item(i);
    return names;
}

// Two panes show one folder when their file lists' folder texts are equal, case included.
static bool sameFolder(const Pane &first, const Pane &second)
{
    return first.fileList.directory() == second.fileList.directory();
}

// Long work shows its progress; "Annuler" in that window ends the command after the file in
// progress with the silent abort, which takes the error path: no list is re-read.
void copySelection(Pane &from, Pane &to)
{
    const QStringList names = selectedNames(from.fileList);
    ProgressWindow progress(ProgressWindow::Copy, int(names.size()), from.fileList.window());
    for (int i = 0; i < names.size(); ++i) {
        progress.beginFile(i, names.at(i));
        CopyFileTo(from.panePath + names.at(i), to.panePath + names.at(i), progress.bytesReport());
    }
    to.fileList.update();
}

void moveSelection(Pane &from, Pane &to)
{
    const QStringList names = selectedNames(from.fileList);
    ProgressWindow progress(ProgressWindow::Move, int(names.size()), from.fileList.window());
    for (int i = 0; i < names.size(); ++i) {
        progress.beginFile(i, names.at(i));
        MoveFileTo(from.panePath + names.at(i), to.panePath + names.at(i), progress.bytesReport());
    }
    from.fileList.update();
    to.fileList.update();
}

void deleteSelection(Pane &from, Pane &other, bool confirmEach)
{
    const QStringList names = selectedNames(from.fileList);
    ProgressWindow progress(ProgressWindow::Delete, int(names.size()), from.fileList.window());
    for (int i = 0; i < names.size(); ++i) {
        progress.beginFile(i, names.at(i));
        const QString fileName = from.panePath + names.at(i);
        if (confirmEach) {
            const bool confirmed = MessageBoxes::warningOkCancel(
                QStringLiteral("delete \r\r") + fileName + QStringLiteral(" ?"));
            progress.restartClock(); // the user's time in the box is not the command's
            if (!confirmed)
                continue;
        }
        // A file the system refuses to delete (read-only, in use) simply stays.
        deleteFile(fileName);
    }
    from.fileList.update();
    if (sameFolder(from, other))
        other.fileList.update();
}

void renameSelection(Pane &from, TSavePictureDialog &dialog)
{
    // Taken once from the current file; every dialog of the command shows it.
    const QString extension = PanePreview::extensionOf(from.fileList.fileName());
    dialog.InitialDir = from.fileList.directory();
    dialog.DefaultExt = extension;
    dialog.Filter = extension + QStringLiteral("|*") + extension;
    const QStringList names = selectedNames(from.fileList);
    ProgressWindow progress(ProgressWindow::Rename, int(names.size()), from.fileList.window());
    for (int i = 0; i < names.size(); ++i) {
        progress.beginFile(i, names.at(i));
        dialog.FileName = names.at(i);
        const bool confirmed = dialog.Execute();
        progress.restartClock(); // the user's time in the dialog is not the command's
        if (confirmed)
            renameFile(
                from.panePath + names.at(i), dialog.FileName); // never replaces; the result is not looked at
    }
    from.fileList.update();
}

} // namespace SelectionCommands
