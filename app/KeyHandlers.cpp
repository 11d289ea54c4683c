// The keys of the file lists: Delete (to the Trash; with Shift, for good after a question), Enter
// and Escape on their release (the list reports only releases of keys pressed in it, once each), "+" and "-"
// typed to zoom the enlarged picture. Each runs what the menus, the pictures and the enlarged view run.

#include "app/TForm2.h"
#include "fileops/DeleteKey.h"
#include "fileops/SelectionCommands.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/ErrorBox.h"
#include "tools/EnlargedView.h"

#include <QKeyEvent>

namespace {

enum class ReleasedKey { Other, Delete, DeleteForGood, Enter, Escape };

// Delete (for good with Shift), Enter (either key) and Escape, whatever the other modifiers.
ReleasedKey releasedKey(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Delete:
        return event.modifiers().testFlag(Qt::ShiftModifier) ? ReleasedKey::DeleteForGood
                                                             : ReleasedKey::Delete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return ReleasedKey::Enter;
    case Qt::Key_Escape: return ReleasedKey::Escape;
    default: return ReleasedKey::Other;
    }
}

// A key released in pane `pane`'s list, which must have a selected file.
void keyActs(TForm2 &form, int pane, ReleasedKey key, void (TForm2::*deleteCommand)())
{
    auto view = form.paneView(pane);
    if (SelectionCommands::selectedNames(view.pane.fileList).isEmpty())
        return;
    switch (key) {
    case ReleasedKey::Delete: (form.*deleteCommand)(); break;
    case ReleasedKey::DeleteForGood: {
        auto other = form.paneView(3 - pane);
        SelectionCommands::deleteSelectionForGood(view.pane, other.pane, form.jobs());
        break;
    }
    case ReleasedKey::Enter: form.Image1DblClick(&view.pane.image); break;
    case ReleasedKey::Escape: {
        // Both pictures come back, as when the view's background is clicked, and this pane's fills its frame.
        auto other = form.paneView(3 - pane);
        form.enlargedView().escape(view, other);
        break;
    }
    case ReleasedKey::Other: break;
    }
}

// Enter and Escape act at once. So does a Delete whose press did not run the command already
// (Shift or Ctrl held; Shift deletes for good): while a job runs, the command's refusal answers it
// there and then.
void keyReleased(TForm2 &form, int pane, const QKeyEvent &event, void (TForm2::*deleteCommand)())
{
    const ReleasedKey key = releasedKey(event);
    const DeleteKey *deleteKey = DeleteKey::of(form.paneView(pane).pane.fileList);
    const bool deletes = key == ReleasedKey::Delete || key == ReleasedKey::DeleteForGood;
    if (deletes && deleteKey && !deleteKey->releaseDeletes())
        return;
    keyActs(form, pane, key, deleteCommand);
}

} // namespace

void TForm2::connectKeyHandlers()
{
    connect(filtre_rep, &TFileListBox::keyUp, this, guardedSlot(this, &TForm2::filtre_repKeyUp));
    connect(filtre_rep2, &TFileListBox::keyUp, this, guardedSlot(this, &TForm2::filtre_rep2KeyUp));
    new DeleteKey(*filtre_rep, *PopupMenu1);
    new DeleteKey(*filtre_rep2, *PopupMenu2);
    // Unguarded: the list runs a typed key inside its own guard, which a failure leaves before the
    // list handles the key itself.
    connect(filtre_rep, &TFileListBox::keyTyped, this, &TForm2::filtre_repKeyPress, Qt::DirectConnection);
    connect(filtre_rep2, &TFileListBox::keyTyped, this, &TForm2::filtre_rep2KeyPress, Qt::DirectConnection);
}

void TForm2::filtre_repKeyUp(QKeyEvent *event)
{
    keyReleased(*this, 1, *event, &TForm2::effecer1Click);
}

void TForm2::filtre_rep2KeyUp(QKeyEvent *event)
{
    keyReleased(*this, 2, *event, &TForm2::effacer2Click);
}

void TForm2::filtre_repKeyPress(QKeyEvent *event)
{
    auto pane = pane1();
    m_enlargedView->zoom(pane, event->text().isEmpty() ? QChar() : event->text().front());
}

void TForm2::filtre_rep2KeyPress(QKeyEvent *event)
{
    auto pane = pane2();
    m_enlargedView->zoom(pane, event->text().isEmpty() ? QChar() : event->text().front());
}
