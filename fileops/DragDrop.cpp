#include "fileops/DragDrop.h"

#include "fileops/SelectionCommands.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "resources/ProgramPictures.h"

#include <QDrag>
#include <QMimeData>

namespace DragDrop {

namespace {

QCursor cursorFor(int number)
{
    return number == crMultiDrag ? ProgramPictures::multiDragCursor() : ProgramPictures::dragCursor();
}

void showDragCursor(QDrag &drag, int number)
{
    drag.setDragCursor(cursorFor(number).pixmap(), Qt::CopyAction);
}

} // namespace

QList<QUrl> selectedUrls(const Pane &pane)
{
    QList<QUrl> urls;
    for (const QString &name : SelectionCommands::selectedNames(pane.fileList))
        urls << QUrl::fromLocalFile(pane.panePath + name);
    return urls;
}

void prepareDrag(Pane &pane, QDrag &drag)
{
    // Another program gets the files as addresses and may only copy them: a move
    // would take them from under the pane that shows them.
    drag.mimeData()->setUrls(selectedUrls(pane));
    showDragCursor(drag, pane.fileList.DragCursor);
}

const Pane *sourcePane(const Pane &first, const Pane &second, QObject *source)
{
    if (source == &first.fileList)
        return &first;
    if (source == &second.fileList)
        return &second;
    return nullptr;
}

bool acceptOverList(const Pane &first, const Pane &second, QObject *source, QDrag *running)
{
    const Pane *from = sourcePane(first, second, source);
    if (!from)
        return false;
    from->fileList.DragCursor
        = SelectionCommands::selectedNames(from->fileList).size() < 2 ? crDrag : crMultiDrag;
    if (running)
        showDragCursor(*running, from->fileList.DragCursor);
    return true;
}

void dropOnList(Pane &target, Pane &other, QObject *source)
{
    if (source == &target.fileList || source != &other.fileList)
        return;
    // The folder texts as the folder lists show them, case included.
    if (target.repertList.directory() == other.repertList.directory())
        return;
    // The one place a drop copies: it runs as the Copy command does.
    SelectionCommands::copySelection(other, target);
}

} // namespace DragDrop
