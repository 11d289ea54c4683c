// The keys of the file lists: Delete (to the Trash; with Shift, for good after a question), Enter
// and Escape on their release (the list reports only releases of keys pressed in it, once each), "+" and "-"
// typed to zoom the enlarged picture. Each runs what the menus, the pictures and the enlarged view run.

#include "app/TForm2.h"
#include "fileops/SelectionCommands.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/jobs/JobRunner.h"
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
        // Both pictures come back, as when the view's background is clicked.
        auto other = form.paneView(3 - pane);
        form.enlargedView().close(view, other);
        break;
    }
    case ReleasedKey::Other: break;
    }
}

// A Delete released while a job runs (often the one its press started) acts once the job has
// ended, on the selection as it then stands; the other keys act at once. After a failure or
// "Annuler" the lists are not read again, so the selection still names the files the user
// chose to keep: the release then does nothing, as one press deletes once.
void keyReleased(TForm2 &form, int pane, const QKeyEvent &event, void (TForm2::*deleteCommand)())
{
    const ReleasedKey key = releasedKey(event);
    if (key == ReleasedKey::Delete || key == ReleasedKey::DeleteForGood)
        form.jobs().whenCompleted(
            [&form, pane, key, deleteCommand] { keyActs(form, pane, key, deleteCommand); });
    else
        keyActs(form, pane, key, deleteCommand);
}

} // namespace

void TForm2::connectKeyHandlers()
{
    connect(filtre_rep, &TFileListBox::keyUp, this, guardedSlot(this, &TForm2::filtre_repKeyUp));
    connect(filtre_rep2, &TFileListBox::keyUp, this, guardedSlot(this, &TForm2::filtre_rep2KeyUp));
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
