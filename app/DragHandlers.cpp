// The drag and drop handlers of the main window: drags from the file lists,
// drops on the other list and on the bin, the bin's click.

#include "app/TForm2.h"
#include "fileops/DragDrop.h"
#include "platform/controls/DropTarget.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"

#include <QCheckBox>
#include <QDrag>
#include <QFrame>
#include <QMouseEvent>

namespace {

// The drag under way from `source`, a list: the newest one it made.
QDrag *runningDrag(QObject *source)
{
    const QList<QDrag *> drags
        = source ? source->findChildren<QDrag *>(Qt::FindDirectChildrenOnly) : QList<QDrag *>();
    return drags.isEmpty() ? nullptr : drags.last();
}

} // namespace

void TForm2::connectDragHandlers()
{
    // Unguarded: the list runs its press inside its own guard, and a drag that the program begins
    // from a handler lets a failure stop that handler.
    connect(
        filtre_rep, &TFileListBox::mousePressed, this, &TForm2::filtre_repMouseDown, Qt::DirectConnection);
    connect(
        filtre_rep2, &TFileListBox::mousePressed, this, &TForm2::filtre_rep2MouseDown, Qt::DirectConnection);
    connect(filtre_rep, &TFileListBox::dragStarting, this,
        [this](QDrag *drag) { DragDrop::prepareDrag(*m_pane1, *drag); });
    connect(filtre_rep2, &TFileListBox::dragStarting, this,
        [this](QDrag *drag) { DragDrop::prepareDrag(*m_pane2, *drag); });
    connect(filtre_rep, &TFileListBox::dragOver, this, [this](QObject *source, const QPoint &, bool &accept) {
        guarded([&] { accept = filtre_repDragOver(source); });
    });
    connect(
        filtre_rep2, &TFileListBox::dragOver, this, [this](QObject *source, const QPoint &, bool &accept) {
            guarded([&] { accept = filtre_rep2DragOver(source); });
        });
    connect(filtre_rep, &TFileListBox::dragDropped, this,
        [this](QObject *source, const QPoint &) { guarded([&] { filtre_repDragDrop(source); }); });
    connect(filtre_rep2, &TFileListBox::dragDropped, this,
        [this](QObject *source, const QPoint &) { guarded([&] { filtre_rep2DragDrop(source); }); });
    for (QWidget *bin : {static_cast<QWidget *>(Image3), static_cast<QWidget *>(Panel4)}) {
        DropTarget *target = DropTarget::attach(bin);
        connect(target, &DropTarget::dragOver, this,
            [this](QObject *source, bool &accept) { guarded([&] { accept = Image3DragOver(source); }); });
        connect(target, &DropTarget::dropped, this, guardedSlot(this, &TForm2::Image3DragDrop));
    }
    connect(Image3, &TImage::mouseReleased, this, [this](QMouseEvent *event) {
        if (event->button() == Qt::LeftButton && Image3->rect().contains(event->position().toPoint()))
            guarded([this] { Image3Click(); });
    });
}

void TForm2::filtre_repMouseDown(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        filtre_rep->beginDrag(false, 5);
}

void TForm2::filtre_rep2MouseDown(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        filtre_rep2->beginDrag(false, 5);
}

bool TForm2::filtre_repDragOver(QObject *source)
{
    return DragDrop::acceptOverList(pane1(), pane2(), source, runningDrag(source));
}

bool TForm2::filtre_rep2DragOver(QObject *source)
{
    return DragDrop::acceptOverList(pane1(), pane2(), source, runningDrag(source));
}

void TForm2::filtre_repDragDrop(QObject *source)
{
    DragDrop::dropOnList(*m_pane1, *m_pane2, source, jobs(), &undoHistory());
}

void TForm2::filtre_rep2DragDrop(QObject *source)
{
    DragDrop::dropOnList(*m_pane2, *m_pane1, source, jobs(), &undoHistory());
}

// The bin takes the window's own file lists only; the pointer keeps the cursor the lists set.
bool TForm2::Image3DragOver(QObject *source)
{
    return DragDrop::sourcePane(pane1(), pane2(), source) != nullptr;
}

void TForm2::Image3DragDrop(QObject *source)
{
    if (m_pane1->isFileList(source))
        DragDrop::dropOnBin(*m_pane1, *m_pane2, Warning->isChecked(), jobs(), &undoHistory());
    else if (m_pane2->isFileList(source))
        DragDrop::dropOnBin(*m_pane2, *m_pane1, Warning->isChecked(), jobs(), &undoHistory());
}

void TForm2::Image3Click()
{
    Printersetup1Click();
}
