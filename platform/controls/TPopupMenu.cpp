/*
 * Runs menu items by two routes: a choice from the shown menu, and a key press matched against the
 * items' shortcut values. Both emit opening before click(), so a listener can still enable or
 * disable the item that is about to run.
 */
#include "platform/controls/TPopupMenu.h"

#include "platform/controls/ShortCut.h"
#include "platform/controls/TMenuItem.h"
#include "platform/desktop/ErrorBox.h"

#include <QKeyEvent>

TPopupMenu::TPopupMenu(const QString &name, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(name);
}

TMenuItem *TPopupMenu::addItem(
    const QString &name, const QString &caption, int shortCut, std::function<void()> onClick)
{
    auto *item = new TMenuItem(name, caption, shortCut, this);
    // An empty function is not connected, so that hasListener does not count it.
    if (onClick)
        connect(item, &TMenuItem::clicked, item, std::move(onClick), Qt::DirectConnection);
    addAction(item);
    return item;
}

QList<TMenuItem *> TPopupMenu::items() const
{
    QList<TMenuItem *> result;
    const auto all = actions();
    for (QAction *action : all)
        if (auto *menuItem = qobject_cast<TMenuItem *>(action))
            result << menuItem;
    return result;
}

TMenuItem *TPopupMenu::item(const QString &name) const
{
    const auto all = items();
    for (TMenuItem *menuItem : all)
        if (menuItem->name() == name)
            return menuItem;
    return nullptr;
}

void TPopupMenu::popup(const QPoint &globalPos)
{
    guarded([&] {
        Q_EMIT opening();
        // A menu dismissed without a choice gives nullptr, which the cast passes on, and nothing
        // runs.
        if (auto *chosen = qobject_cast<TMenuItem *>(exec(globalPos)))
            chosen->click();
    });
}

TMenuItem *TPopupMenu::findShortCut(int shortCut) const
{
    // Items without a shortcut hold 0, so a search for 0 would find the first of them.
    if (shortCut == 0)
        return nullptr;
    const auto all = items();
    for (TMenuItem *menuItem : all)
        if (menuItem->shortCut() == shortCut && !menuItem->isSeparator())
            return menuItem;
    return nullptr;
}

bool TPopupMenu::isShortCut(const QKeyEvent *event)
{
    TMenuItem *found = findShortCut(ShortCut::fromKeyEvent(event));
    if (!found)
        return false;
    Q_EMIT opening();
    // A disabled item does nothing here, yet its key still counts as taken.
    found->click();
    return true;
}
