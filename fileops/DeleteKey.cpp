#include "fileops/DeleteKey.h"

#include "fileops/SelectionCommands.h"
#include "panes/Pane.h"
#include "platform/controls/ShortCut.h"
#include "platform/controls/TPopupMenu.h"

#include <QKeyEvent>

DeleteKey::DeleteKey(Pane &pane, Pane &other, const TPopupMenu &menu, JobRunner &jobs,
    std::function<void()> deleteCommand, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
    , m_other(other)
    , m_menu(&menu)
    , m_jobs(jobs)
    , m_deleteCommand(std::move(deleteCommand))
{
    // A filter sees each press before the list hands it to the menu, whose command may end the
    // press with a failure.
    pane.watchListKeys(*this);
}

bool DeleteKey::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *press = static_cast<QKeyEvent *>(event);
    // The press is the shortcut of an item exactly when the menu finds one for it; a held key's
    // repeats say the same as its first press.
    if (press->key() == Qt::Key_Delete && m_menu)
        m_pressRanTheCommand = m_menu->findShortCut(ShortCut::fromKeyEvent(press)) != nullptr;
    return false;
}

bool DeleteKey::keyReleased(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Delete)
        return false;
    // Not when its press already ran the command, through the menu's shortcut.
    if (m_pressRanTheCommand || m_pane.selectedNames().isEmpty())
        return true;
    if (event.modifiers().testFlag(Qt::ShiftModifier))
        SelectionCommands::deleteSelectionForGood(m_pane, m_other, m_jobs);
    else
        m_deleteCommand();
    return true;
}
