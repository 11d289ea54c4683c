#pragma once

// A context menu whose opening rule runs before it shows and before any of its
// shortcut keys runs a command, and whose shortcuts work for hidden items too.

#include <QMenu>
#include <functional>

class QKeyEvent;
class TMenuItem;

class TPopupMenu : public QMenu {
    Q_OBJECT

public:
    explicit TPopupMenu(const QString &name, QWidget *parent = nullptr);

    // Adds an item at the end; a caption of "-" adds a separator.
    TMenuItem *addItem(
        const QString &name, const QString &caption, int shortCut = 0, std::function<void()> onClick = {});
    QList<TMenuItem *> items() const;
    TMenuItem *item(const QString &name) const;

    // Runs the opening rule, shows the menu at `globalPos` and runs the chosen item, guarded.
    void popup(const QPoint &globalPos);

    // The item whose shortcut is `shortCut`, hidden or not; nullptr when none.
    TMenuItem *findShortCut(int shortCut) const;
    // When the key press is the shortcut of an item: runs the opening rule, then the item's handler,
    // and returns true. The handler's failures reach the caller.
    bool isShortCut(const QKeyEvent *event);

Q_SIGNALS:
    // The opening rule, before the menu shows and before a shortcut runs its item. Connect it directly
    // and unguarded: popup guards it, and a shortcut's failure belongs to the key's handler.
    void opening();
};
