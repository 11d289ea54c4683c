#include "fileops/SelectionCommands.h"

#include "fileops/FmxUtils.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/dialogs/MessageBoxes.h"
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

void copySelection(Pane &from, Pane &to)
{
    for (const QString &name : selectedNames(from.fileList))
        CopyFileTo(from.panePath + name, to.panePath + name);
    to.fileList.update();
}

void moveSelection(Pane &from, Pane &to)
{
    for (const QString &name : selectedNames(from.fileList))
        MoveFileTo(from.panePath + name, to.panePath + name);
    from.fileList.update();
    to.fileList.update();
}

void deleteSelection(Pane &from, Pane &other, bool confirmEach)
{
    for (const QString &name : selectedNames(from.fileList)) {
        const QString fileName = from.panePath + name;
        if (confirmEach
            && !MessageBoxes::warningOkCancel(
                QStringLiteral("delete \r\r") + fileName + QStringLiteral(" ?")))
            continue;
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
    for (const QString &name : selectedNames(from.fileList)) {
        dialog.FileName = name;
        if (dialog.Execute())
            renameFile(from.panePath + name, dialog.FileName); // never replaces; the result is not looked at
    }
    from.fileList.update();
}

} // namespace SelectionCommands
