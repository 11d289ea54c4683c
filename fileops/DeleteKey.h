#pragma once

// The Delete key of a pane's file list, whatever modifiers are held: the pane's Delete command
// (to the Trash), or with Shift a delete for good. The plain key is the shortcut of the pane's
// Delete item and runs the command on its press; with Shift or Ctrl the shortcut does not match,
// and the command runs on the key's release instead. Either way it runs at once: while a job
// runs, the command's refusal is the answer, the same for every key that deletes. Nothing is kept
// to act once a job has ended, when the selection may no longer be the one the key was pressed on.

#include <QObject>
#include <QPointer>
#include <functional>

class JobRunner;
class Pane;
class QKeyEvent;
class TPopupMenu;

class DeleteKey : public QObject {
    Q_OBJECT
public:
    // Watches the key presses of `pane`'s list, whose context menu is `menu`. `deleteCommand` is the
    // pane's Delete item; a delete for good runs through `jobs` and reads `other`'s list again when
    // it shows the same folder. The panes, the menu and the runner outlive it.
    DeleteKey(Pane &pane, Pane &other, const TPopupMenu &menu, JobRunner &jobs,
        std::function<void()> deleteCommand, QObject *parent);

    // A key released in the pane's list. A Delete key whose press did not run the command already
    // runs it now, for good with Shift, when the list has a selected file. Returns whether the key
    // was a Delete key, which nothing else is to act on.
    bool keyReleased(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Pane &m_pane;
    Pane &m_other;
    QPointer<const TPopupMenu> m_menu;
    JobRunner &m_jobs;
    std::function<void()> m_deleteCommand;
    // Decided by the press, so that a Shift let go before the Delete still deletes, once.
    bool m_pressRanTheCommand = false;
};
