#include "fileops/DeleteKey.h"

#include "platform/controls/ShortCut.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TPopupMenu.h"

#include <QKeyEvent>

DeleteKey::DeleteKey(TFileListBox &list, const TPopupMenu &menu)
    : QObject(&list)
    , m_menu(&menu)
{
    // A filter sees each press before the list hands it to the menu, whose command may end the
    // press with a failure.
    list.installEventFilter(this);
}

DeleteKey *DeleteKey::of(const TFileListBox &list)
{
    return list.findChild<DeleteKey *>(QString(), Qt::FindDirectChildrenOnly);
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
