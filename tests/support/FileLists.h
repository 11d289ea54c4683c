#pragma once

// What a file list shows and holds selected, and selecting in it as the program's own code
// does (a click goes through the list's events instead).

#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTest>
#include <algorithm>

namespace FileLists {

// Waits until the pictures that `window` reads in the background after a selection have landed
// (the file is opened and read off the window's thread, then shown), as the user sees them come;
// fails the calling test after `timeoutMs`.
inline void waitForPictures(const QWidget &window, int timeoutMs = 10000)
{
    const auto landed = [&window] {
        const QList<TImage *> images = window.findChildren<TImage *>();
        return std::none_of(
            images.begin(), images.end(), [](const TImage *image) { return image->picture().loading(); });
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (!landed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QVERIFY2(landed(), "the selected picture was never loaded");
}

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
    waitForPictures(*list.window());
}

// The same, then the list's change event, as when the user changes the selection.
inline void selectAndReport(TFileListBox &list, const QStringList &names, const QString &current)
{
    select(list, names, current);
    Q_EMIT list.listChanged();
    waitForPictures(*list.window());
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
            waitForPictures(*list.window());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + name));
}

} // namespace FileLists
