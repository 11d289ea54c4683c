#pragma once

// The main window as the suites open it: over two folders of the test standing in for drives A
// and B (TwoDrives), with the printers it makes itself (the PDF printer alone), its panes on
// folders the test names, hidden or shown and laid out. A suite writes its files into `drives`
// first, then opens:
//
//     TestWindow window;
//     window.drives.dir.makeFile(QStringLiteral("A/a.jpg"), "photo");
//     window.open(TestWindow::Placing::Shown);
//     QTest::keyClick(&window.list(1), Qt::Key_Delete);
//
// Every reach of the suites' set-up into the window's members goes through the few calls after
// "The window's own parts", so that a change of its layout is one edit there.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TScrollBox.h"
#include "platform/sysutils/FileNames.h"
#include "tests/support/FileLists.h"
#include "tests/support/TwoDrives.h"
#include "tools/EnlargedView.h"
#include "tools/PaneMenus.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>

class TestWindow {
public:
    enum class Placing {
        Hidden, // never shown: the commands, the lists and the dialogs need no screen
        Shown, // shown at `shownSize` and exposed
        ShownAsLaidOut, // shown at the size its layout gives it, and exposed
        Outside, // shown, then sized so that its frame, window manager's border included, is `shownSize`
        OnDisplay, // at 40, 40 on a real display, 760 x 560, and active (the keyboard goes to it)
    };

    TwoDrives drives;
    std::unique_ptr<TForm2> form;
    QSize shownSize {640, 480};

    TestWindow() = default;
    explicit TestWindow(Placing placing) { open(placing); }
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    // Makes the window over `drives`, places it, then opens pane 1 on `one` (drive A when empty)
    // and pane 2 on `two` (drive B when empty). A window that does not show fails the calling test.
    void open(Placing placing = Placing::Hidden, const QString &one = {}, const QString &two = {})
    {
        openOver(&drives.table, placing, one.isEmpty() ? drives.a : one, two.isEmpty() ? drives.b : two);
    }

    // The same with pane `pane` on drive A and the other on drive B, pane `pane` opened first (the
    // last folder opened is the current one).
    void openShowing(int pane, Placing placing = Placing::Hidden)
    {
        make(&drives.table, placing);
        if (!QTest::currentTestFailed())
            showOn(pane);
    }

    // The same as open() over `table`, or over the drives of the system's mount table when null.
    void openOver(Drives *table, Placing placing, const QString &one, const QString &two)
    {
        make(table, placing);
        if (!QTest::currentTestFailed())
            setFolders(one, two);
    }

    // A file of drive A or B, or of the folder pane `pane` shows, as the system's bytes.
    QByteArray namedOnA(const QByteArray &name) const { return FileNames::encode(drives.a) + '/' + name; }
    QByteArray namedOnB(const QByteArray &name) const { return FileNames::encode(drives.b) + '/' + name; }
    QByteArray namedInPane(int pane, const QByteArray &name) const
    {
        return FileNames::encode(list(pane).directory()) + '/' + name;
    }

    // Selects the files of those raw names in pane 1, the focus mark on the first.
    void selectNamed(const QList<QByteArray> &names) const
    {
        QStringList texts;
        for (const QByteArray &name : names)
            texts << FileNames::decode(name);
        FileLists::select(list(1), texts, texts.first());
    }

    // Selects `name` in pane 1 as a click does and opens it in the enlarged view, as a double click
    // on its picture does; fails the calling test when the view does not take it.
    void enlarge(const QString &name) const
    {
        FileLists::selectAndReport(list(1), {name}, name);
        doubleClickPicture(1);
        QVERIFY(inView(image(1)));
    }

    // Opens pane `pane`'s menu over its list, as the user does (its opening rule runs), and
    // chooses `itemName`; the item's command runs guarded, its errors going to the error box.
    void chooseFromMenu(int pane, const QString &itemName) const
    {
        TPopupMenu &popup = menu(pane);
        QTimer::singleShot(0, [&popup, itemName] {
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(shown);
            TMenuItem *item = popup.item(itemName);
            QVERIFY(item && item->isVisible());
            shown->setActiveAction(item);
            QTest::keyClick(shown, Qt::Key_Return);
        });
        popup.popup(list(pane).mapToGlobal(QPoint(5, 5)));
    }

    // The item of that name in either pane's menu; null when neither has one.
    TMenuItem *menuItem(const char *name) const
    {
        TMenuItem *found = menu(1).item(QLatin1String(name));
        return found ? found : menu(2).item(QLatin1String(name));
    }

    // Pane 1 on `one`, then pane 2 on `two`, as the folder lists open them.
    void setFolders(const QString &one, const QString &two) const
    {
        folders(1).setDirectory(one);
        folders(2).setDirectory(two);
    }

    // Pane `pane` on drive A, then the other pane on drive B.
    void showOn(int pane) const
    {
        folders(pane).setDirectory(drives.a);
        folders(3 - pane).setDirectory(drives.b);
    }

    // The window's own parts: the only lines of the fixture that name its members.
    TFileListBox &list(int pane) const { return pane == 1 ? *form->filtre_rep : *form->filtre_rep2; }
    TExtDirectoryListBox &folders(int pane) const
    {
        return pane == 1 ? *form->repert_list : *form->repert_list2;
    }
    TPopupMenu &menu(int pane) const { return pane == 1 ? *form->PopupMenu1 : *form->PopupMenu2; }
    TImage &image(int pane) const { return pane == 1 ? *form->Image1 : *form->Image2; }
    // A double click on pane `pane`'s picture, which opens or closes the enlarged view.
    void doubleClickPicture(int pane) const { form->Image1DblClick(&image(pane)); }
    bool inView(const TImage &picture) const { return form->enlargedView().inView(picture); }
    // Whether the enlarged view is open and shown.
    bool viewShown() const { return form->enlargedView().box() && form->enlargedView().box()->isVisible(); }

    // The undo item of pane `pane`'s menu, as that menu's opening rule leaves it.
    TMenuItem &undoItem(int pane) const
    {
        if (pane == 1) {
            form->PopupMenu1Popup();
            return *form->paneMenus->pane1.rule.undo;
        }
        form->PopupMenu2Popup();
        return *form->paneMenus->pane2.rule.undo;
    }

private:
    void make(Drives *table, Placing placing)
    {
        form = table ? std::make_unique<TForm2>(*table) : std::make_unique<TForm2>();
        place(placing);
    }

    void place(Placing placing) const
    {
        switch (placing) {
        case Placing::Hidden: return;
        case Placing::Shown:
        case Placing::ShownAsLaidOut:
            if (placing == Placing::Shown)
                form->resize(shownSize);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            return;
        case Placing::Outside:
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            form->resize(shownSize - (form->frameGeometry().size() - form->size()));
            QTRY_COMPARE(form->frameGeometry().size(), shownSize);
            return;
        case Placing::OnDisplay:
            form->setGeometry(40, 40, 760, 560);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            form->activateWindow();
            QTRY_VERIFY(form->isActiveWindow());
            return;
        }
    }
};
