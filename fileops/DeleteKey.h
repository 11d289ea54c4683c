#pragma once

// The Delete key of a pane's file list, whatever modifiers are held. The plain key is the
// shortcut of the pane's Delete item and runs the command on its press; with Shift or Ctrl the
// shortcut does not match, and the command runs on the key's release instead. Either way it runs
// at once: while a job runs, the command's refusal is the answer, the same for every key that
// deletes. Nothing is kept to act once a job has ended, when the selection may no longer be the
// one the key was pressed on.

#include <QObject>
#include <QPointer>

class QKeyEvent;
class TFileListBox;
class TPopupMenu;

class DeleteKey : public QObject {
    Q_OBJECT
public:
    // Watches the key presses of `list`, whose context menu is `menu`; the list owns it.
    DeleteKey(TFileListBox &list, const TPopupMenu &menu);

    // The one attached to `list`; nullptr when none is.
    static DeleteKey *of(const TFileListBox &list);

    // Whether the release of a Delete key is to run the pane's Delete command: not when its
    // press already did, through the menu's shortcut. Decided by the press, so that a Shift let
    // go before the Delete still deletes, once.
    bool releaseDeletes() const { return !m_pressRanTheCommand; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<const TPopupMenu> m_menu;
    bool m_pressRanTheCommand = false;
};
