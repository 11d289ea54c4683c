// The keys of the file lists: Delete (its rules are the pane's DeleteKey), Enter and Escape on their
// release (the list reports only releases of keys pressed in it, once each), "+" and "-" typed to
// zoom the enlarged picture. Each runs what the menus, the pictures and the enlarged view run.

#include "app/TForm2.h"
#include "fileops/DeleteKey.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/ErrorBox.h"
#include "tools/EnlargedView.h"

#include <QKeyEvent>

namespace {

// A key released in pane `pane`'s list: Enter (either key) and Escape, whatever the other
// modifiers, act when the list has a selected file.
void keyReleased(TForm2 &form, int pane, const QKeyEvent &event, DeleteKey &deleteKey)
{
    if (deleteKey.keyReleased(event))
        return;
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const bool escape = event.key() == Qt::Key_Escape;
    auto view = form.paneView(pane);
    if ((!enter && !escape) || view.pane.selectedNames().isEmpty())
        return;
    auto other = form.paneView(3 - pane);
    if (enter)
        form.enlargedView().toggle(view, other);
    else
        // Both pictures come back, as when the view's background is clicked, and this pane's fills its frame.
        form.enlargedView().escape(view, other);
}

} // namespace

void TForm2::connectKeyHandlers()
{
    connect(filtre_rep, &TFileListBox::keyUp, this, guardedSlot(this, &TForm2::filtre_repKeyUp));
    connect(filtre_rep2, &TFileListBox::keyUp, this, guardedSlot(this, &TForm2::filtre_rep2KeyUp));
    m_deleteKey1 = new DeleteKey(
        *m_pane1, *m_pane2, *PopupMenu1, jobs(), [this] { effecer1Click(); }, this);
    m_deleteKey2 = new DeleteKey(
        *m_pane2, *m_pane1, *PopupMenu2, jobs(), [this] { effacer2Click(); }, this);
    // Unguarded: the list runs a typed key inside its own guard, which a failure leaves before the
    // list handles the key itself.
    connect(filtre_rep, &TFileListBox::keyTyped, this, &TForm2::filtre_repKeyPress, Qt::DirectConnection);
    connect(filtre_rep2, &TFileListBox::keyTyped, this, &TForm2::filtre_rep2KeyPress, Qt::DirectConnection);
}

void TForm2::filtre_repKeyUp(QKeyEvent *event)
{
    keyReleased(*this, 1, *event, *m_deleteKey1);
}

void TForm2::filtre_rep2KeyUp(QKeyEvent *event)
{
    keyReleased(*this, 2, *event, *m_deleteKey2);
}

void TForm2::filtre_repKeyPress(QKeyEvent *event)
{
    m_enlargedView->zoom(*m_pane1, event->text().isEmpty() ? QChar() : event->text().front());
}

void TForm2::filtre_rep2KeyPress(QKeyEvent *event)
{
    m_enlargedView->zoom(*m_pane2, event->text().isEmpty() ? QChar() : event->text().front());
}
