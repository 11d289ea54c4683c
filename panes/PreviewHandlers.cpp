// The preview handlers of the main window, and the drop from the file manager (pane 2 only).

#include "app/TForm2.h"
#include "panes/PanePreview.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void TForm2::filtre_repChange()
{
    auto pane = pane1();
    PanePreview::showSelection(pane, PathLabel);
}

void TForm2::filtre_rep2Change()
{
    auto pane = pane2();
    PanePreview::showSelection(pane, PathLabel);
}

void TForm2::OptionStretchClick()
{
    auto pane = pane1();
    PanePreview::applyStretchBox(pane);
}

void TForm2::OptionStretch2Click()
{
    auto pane = pane2();
    PanePreview::applyStretchBox(pane);
}

void TForm2::dropFilesOnPane2(const QString &firstFileName)
{
    auto pane = pane2();
    PanePreview::openDroppedFile(pane, firstFileName);
}

// Files from another program open in pane 2, except over the file lists and the bin, which
// take the window's own drags only. The window's own drags land nowhere else.
void TForm2::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == nullptr && !refusesOutsideDrop(event->position().toPoint())
        && !FileDrop::localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm2::dropEvent(QDropEvent *event)
{
    if (filesDropped(event->mimeData()))
        event->acceptProposedAction();
}

bool TForm2::filesDropped(const QMimeData *data)
{
    // Only the first file counts; names of further files are not read.
    const QStringList files = FileDrop::localFiles(data);
    if (files.isEmpty())
        return false;
    guarded([&] { dropFilesOnPane2(files.first()); });
    return true;
}
