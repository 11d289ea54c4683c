#pragma once

// What a file list shows and holds selected, and selecting in it as the program's own code
// does (a click goes through the list's events instead).

#include "platform/controls/TFileListBox.h"

#include <QStringList>
#include <QTest>

namespace FileLists {

inline QStringList items(const TFileListBox &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i);
    return names;
}

inline QStringList selectedItems(const TFileListBox &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        if (list.selected(i))
            names << list.item(i);
    return names;
}

// Selects exactly `names`, leaving the focus mark where it is.
inline void selectOnly(TFileListBox &list, const QStringList &names)
{
    for (int i = 0; i < list.count(); ++i)
        list.setSelected(i, names.contains(list.item(i)));
}

// Selects exactly `names` and puts the focus mark on `current` (none when it is not listed).
inline void select(TFileListBox &list, const QStringList &names, const QString &current)
{
    selectOnly(list, names);
    list.setItemIndex(int(items(list).indexOf(current)));
}

// The same, then the list's change event, as when the user changes the selection.
inline void selectAndReport(TFileListBox &list, const QStringList &names, const QString &current)
{
    select(list, names, current);
    Q_EMIT list.listChanged();
}

// Selects the item `name` as a click would: focus mark and selection, then the change event.
// Fails the calling test when the list does not show it.
inline void clickItem(TFileListBox &list, const QString &name)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i) == name) {
            list.setItemIndex(i);
            list.setSelected(i, true);
            Q_EMIT list.listChanged();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + name));
}

} // namespace FileLists
