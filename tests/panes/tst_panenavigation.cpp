// Moving a pane: drives with a folder remembered per drive, the root and parent
// buttons, the extension choice, the recovery click and the refresh.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "panes/PaneNavigation.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QToolButton>
#include <QtTest>

using namespace FileLists;

// Moves the panes of a real TForm2 over two drive folders and checks where each one lands. A case
// sets up its own TwoDrives, then the form on that drive table, then calls a handler directly or
// changes a control and compares the result. The folder list, the pane path and, where the drive
// can change, the selector have to agree. The folder list names a folder without a closing slash
// and the pane path ends in one, so the expected values differ by that character. The functions
// ending in _data supply the rows that the case of the same name fetches.
class TestPaneNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void driveSelectorReturnsToTheRememberedFolder()
    {
        TwoDrives drives;
        const QString photos = drives.dir.makeDir(QStringLiteral("A/Photos"));
        // A second folder on the same drive, so that the two possible landings on A differ: Photos
        // from the memory, Other from the drive's own current folder.
        const QString other = drives.dir.makeDir(QStringLiteral("A/Other"));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(photos);
        // Entering the selector is what stores the pane's folder for the drive it shows. Without
        // this call A would have no memory to prefer when the pane comes back.
        form.lecteurEnter(); // the focus enters pane 1's selector on drive A

        form.lecteur->setDrive(drives.b);
        // First visit of B in this run: its current folder, nothing remembered.
        QCOMPARE(form.repert_list->directory(), drives.b);
        QCOMPARE(form.pane1().path(), drives.b + QLatin1Char('/'));

        // Pane 2 moves drive A's own current folder elsewhere; the memory still wins.
        form.repert_list2->setDirectory(other);
        form.lecteur->setDrive(drives.a);
        QCOMPARE(form.repert_list->directory(), photos);
        QCOMPARE(form.pane1().path(), photos + QLatin1Char('/'));
    }

    // A remembered folder may be gone by the time its drive is chosen again. The pane then falls
    // back to the drive's root without an error box.
    void rememberedFolderRemovedLandsOnTheRoot()
    {
        TwoDrives drives;
        const QString gone = drives.dir.makeDir(QStringLiteral("A/Gone"));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(gone);
        form.lecteurEnter();
        form.lecteur->setDrive(drives.b);
        // Removed while the pane stands on B, so the loss is met only when A is chosen again.
        QVERIFY(QDir(gone).removeRecursively());
        // Armed for a box that must not come. It is kept until the end of the case, where its
        // count has to be 0.
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        form.lecteur->setDrive(drives.a);
        QCOMPARE(form.repert_list->directory(), drives.a);
        QCOMPARE(noBox->answered(), 0);
    }

    // The rows differ only in the card's name: A2 sorts between A and B, C after both.
    void rememberedFoldersStayWithTheirDrivesWhenACardComes_data()
    {
        QTest::addColumn<QString>("cardName");
        // A card sorted before drive B moves B's index; one after it moves nothing.
        QTest::newRow("card listed before B") << QStringLiteral("A2");
        QTest::newRow("card listed after B") << QStringLiteral("C");
    }

    // The memory has to follow the drive and not its place in the list. With A2, B moves down one
    // place when the card comes and back up when it goes, and must find B/Holiday both times.
    void rememberedFoldersStayWithTheirDrivesWhenACardComes()
    {
        QFETCH(QString, cardName);
        TwoDrives drives;
        const QString onB = drives.dir.makeDir(QStringLiteral("B/Holiday"));
        const QString card = drives.dir.makeDir(cardName);
        drives.dir.makeDir(cardName + QStringLiteral("/DCIM"));
        TForm2 form(drives.table);
        form.lecteur->setDrive(drives.b);
        form.repert_list->setDirectory(onB);
        form.lecteurEnter(); // remembered for B
        form.lecteur->setDrive(drives.a);
        // The selector was entered only on B, so nothing is remembered for A and it opens on its
        // current folder, the root.
        QCOMPARE(form.repert_list->directory(), drives.a);

        // The card is plugged in: the selector lists the drives again.
        const int countBefore = form.lecteur->count();
        // The new list replaces the old one whole, so A and B are given again beside the card. The
        // comparisons follow with no turn of the event loop, so the selector has to be up to date
        // when this call returns.
        drives.table.setList({DriveInfo {drives.a, QString(), DriveKind::Fixed},
            DriveInfo {drives.b, QString(), DriveKind::Removable},
            DriveInfo {card, QStringLiteral("card"), DriveKind::Removable}});
        QCOMPARE(form.lecteur->count(), countBefore + 1);
        // ListPath has one entry more than the selector. Its entries are read by the selector's
        // index, so both must grow and shrink together.
        QCOMPARE(form.ListPath->count(), form.lecteur->count() + 1);
        QCOMPARE(form.lecteur->drive(), drives.a);

        // The card's first visit lands on its own current folder, not on B's memory.
        form.lecteur->setDrive(card);
        QCOMPARE(form.repert_list->directory(), card);
        // B still returns to its remembered folder.
        form.lecteur->setDrive(drives.b);
        QCOMPARE(form.repert_list->directory(), onB);

        // The card goes again: B keeps its memory.
        form.lecteurEnter();
        // The pane goes to A first, so the drive that disappears is not the one on show.
        form.lecteur->setDrive(drives.a);
        drives.table.setList({DriveInfo {drives.a, QString(), DriveKind::Fixed},
            DriveInfo {drives.b, QString(), DriveKind::Removable}});
        QCOMPARE(form.ListPath->count(), form.lecteur->count() + 1);
        form.lecteur->setDrive(drives.b);
        QCOMPARE(form.repert_list->directory(), onB);
    }

    // Only a move of the focus inside the window counts as entering the selector. Qt also gives
    // the focus back when a window is activated again or a popup closes, and storing the folder
    // then would overwrite the memory.
    void enteringTheDriveSelector_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("remembers");
        QTest::newRow("from the folder list") << QStringLiteral("tab") << true;
        QTest::newRow("window activated again") << QStringLiteral("activate") << false;
        QTest::newRow("its own list closed") << QStringLiteral("popup") << false;
    }

    // A first real entry stores Photos, the pane moves on to Other, and the selector then gets the
    // focus in the row's way. A's entry in ListPath reads Other if that way counts as entering,
    // Photos if it does not.
    void enteringTheDriveSelector()
    {
        QFETCH(QString, way);
        QFETCH(bool, remembers);
        TwoDrives drives;
        const QString photos = drives.dir.makeDir(QStringLiteral("A/Photos"));
        const QString other = drives.dir.makeDir(QStringLiteral("A/Other"));
        TForm2 form(drives.table);
        form.show();
        form.activateWindow();
        // Qt delivers focus events only in the active window, so the moves of focus below would go
        // unnoticed before this.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Drive A's index in the selector is also the index of its entry in ListPath.
        const int onA = form.lecteur->itemIndex();
        form.repert_list->setDirectory(photos);
        // The focus is placed elsewhere first: setting it on a widget that already has it sends no
        // event.
        form.repert_list->setFocus(Qt::MouseFocusReason);
        form.lecteur->setFocus(Qt::TabFocusReason);
        QCOMPARE(form.ListPath->itemText(onA), photos);
        // Changing folder leaves the memory alone. From here on the pane and the memory differ,
        // which lets the last comparison tell the ways apart.
        form.repert_list->setDirectory(other);

        if (way == QLatin1String("tab")) {
            form.repert_list->setFocus(Qt::MouseFocusReason);
            form.lecteur->setFocus(Qt::TabFocusReason);
        } else if (way == QLatin1String("activate")) {
            // A second top-level window takes the activation away, so the form really loses it and
            // gets it back with the selector still its focus widget.
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTRY_COMPARE(QApplication::focusWidget(), form.lecteur);
        } else {
            form.lecteur->showPopup();
            // The list must really be open before it is closed, or the focus would have nowhere to
            // come back from.
            QTRY_VERIFY(form.lecteur->view()->isVisible());
            form.lecteur->hidePopup();
            QTRY_VERIFY(!form.lecteur->view()->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), form.lecteur);
        }
        QCOMPARE(form.ListPath->itemText(onA), remembers ? other : photos);
    }

    void rootAndParentButtons()
    {
        TwoDrives drives;
        // Two levels deep, so that the parent, A/X, and the root, A, are different answers.
        const QString deep = drives.dir.makeDir(QStringLiteral("A/X/Y"));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(deep);
        form.BtnPrecRepClick();
        QCOMPARE(form.repert_list->directory(), drives.onA(QStringLiteral("X")));
        QCOMPARE(form.pane1().path(), drives.onA(QStringLiteral("X/")));

        // Back to A/X/Y: from A/X the root button would give the same folder as another press of
        // the parent button.
        form.repert_list->setDirectory(deep);
        form.BtnRacineClick();
        QCOMPARE(form.repert_list->directory(), drives.a);
        QCOMPARE(form.pane1().path(), drives.a + QLatin1Char('/'));

        // At the root the parent button changes nothing.
        form.BtnPrecRepClick();
        QCOMPARE(form.repert_list->directory(), drives.a);
    }

    // The folder is deleted under pane 2. Asking for its parent fails, and both the folder list
    // and the pane path keep the missing folder.
    void parentOfARemovedFolderFailsAndChangesNothing()
    {
        TwoDrives drives;
        const QString doomed = drives.dir.makeDir(QStringLiteral("A/Doomed"));
        TForm2 form(drives.table);
        form.repert_list2->setDirectory(doomed);
        QVERIFY(QDir(doomed).removeRecursively());
        // Called directly, the handler lets the exception reach the test. Through the button
        // below, the same failure ends in an error box.
        QVERIFY_THROWS_EXCEPTION(EInOutError, form.BtnPrecRep2Click());
        QCOMPARE(form.repert_list2->directory(), doomed);
        QCOMPARE(form.pane2().path(), doomed + QLatin1Char('/'));

        // Through the button the user sees the error box naming the folder.
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        form.BtnPrecRep2->click();
        QTRY_COMPARE(box->answered(), 1);
        QVERIFY(box->seenTexts().first().contains(doomed));
    }

    // The JPG row takes both jpg and JPG but leaves out b.jpeg. The first row, despite its *.*
    // label, lists the picture kinds only: g.txt is missing from it.
    void extensionChoice_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("*.*") << 0
                             << QStringList {"a.jpg", "b.jpeg", "c.JPG", "d.bmp", "e.GIF", "f.ico", "h.png"};
        QTest::newRow("JPG") << 1 << QStringList {"a.jpg", "c.JPG"};
        QTest::newRow("BMP") << 2 << QStringList {"d.bmp"};
        QTest::newRow("GIF") << 3 << QStringList {"e.GIF"};
        QTest::newRow("ICO") << 4 << QStringList {"f.ico"};
    }

    void extensionChoice()
    {
        QFETCH(int, item);
        QFETCH(QStringList, shown);
        TwoDrives drives;
        for (const char *name : {"a.jpg", "b.jpeg", "c.JPG", "d.bmp", "e.GIF", "f.ico", "g.txt", "h.png"})
            drives.dir.makeFile(QStringLiteral("A/") + QLatin1String(name));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.a);
        // Setting the index is enough to filter the list; no click has to be imitated.
        form.RadioExt1->setItemIndex(item);
        QCOMPARE(items(*form.filtre_rep), shown);
        QCOMPARE(form.filtre_rep->mask(), PaneNavigation::maskForExtensionItem(item));
    }

    // A click on the folder list checks that the pane's selected file still exists. If it is gone,
    // the pane goes to the folder the other pane opened last.
    void recoveryClickFollowsTheOtherPane()
    {
        TwoDrives drives;
        const QString first = drives.dir.makeDir(QStringLiteral("A/First"));
        const QString second = drives.dir.makeDir(QStringLiteral("B/Second"));
        const QString doomed = drives.dir.makeFile(QStringLiteral("A/First/doomed.bmp"));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(first);
        form.filtre_rep->setItemIndex(0);
        // The selected file, doomed.bmp, is the one whose existence decides what the click does.
        form.filtre_rep->setSelected(0, true);
        // On the other drive, so that following pane 2 has to change the selector as well as the
        // folder.
        form.repert_list2->setDirectory(second);

        // The file still exists: nothing changes.
        form.repert_listClick();
        QCOMPARE(form.repert_list->directory(), first);

        // Deleted by another program: pane 1 moves where pane 2 went last, drive included.
        QVERIFY(QFile::remove(doomed));
        form.repert_listClick();
        QCOMPARE(form.repert_list->directory(), second);
        QCOMPARE(form.lecteur->drive(), drives.b);
        QCOMPARE(form.pane1().path(), second + QLatin1Char('/'));
    }

    void updateRereadsThePane()
    {
        TwoDrives drives;
        drives.dir.makeFile(QStringLiteral("A/one.bmp"));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.a);
        form.filtre_rep->setItemIndex(0);
        form.filtre_rep->setSelected(0, true);
        // Written after the list was read, so it can appear only if the update reads the folder
        // again.
        drives.dir.makeFile(QStringLiteral("A/two.bmp"));
        form.Update2Click();
        QCOMPARE(items(*form.filtre_rep), (QStringList {"one.bmp", "two.bmp"}));
        // one.bmp is still item 0 after the update, so this shows that the selection was dropped
        // and not that the item moved.
        QVERIFY(!form.filtre_rep->selected(0));
    }

    // Names that are legal on disk but easily broken by quoting or by being read as a command
    // option. The 200 letters stay below the 255 bytes that common Linux file systems allow for a
    // name.
    void awkwardFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << QStringLiteral("my holiday photos");
        QTest::newRow("quotes") << QStringLiteral("it's \"ours\"");
        QTest::newRow("leading dash") << QStringLiteral("-rf");
        QTest::newRow("200 characters") << QString(200, QLatin1Char('n'));
    }

    void awkwardFolderNames()
    {
        QFETCH(QString, name);
        TwoDrives drives;
        const QString folder = drives.dir.makeDir(QStringLiteral("A/") + name);
        drives.dir.makeFile(QStringLiteral("A/") + name + QStringLiteral("/x.jpg"));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(folder);
        QCOMPARE(form.pane1().path(), folder + QLatin1Char('/'));
        QCOMPARE(items(*form.filtre_rep), QStringList {"x.jpg"});
        // Going up has to cut the whole awkward name off the path and land exactly on the drive's
        // root.
        form.BtnPrecRepClick();
        QCOMPARE(form.repert_list->directory(), drives.a);
    }
};

// The moc include after this line is needed because a Q_OBJECT class declared in a .cpp has its
// meta-object compiled there; without it the program would not link.
BRINDLEWICK_TEST_MAIN(TestPaneNavigation)
#include "tst_panenavigation.moc"
