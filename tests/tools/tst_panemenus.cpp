// The pane context menus of the main window: their rows, the opening rules
// that adapt them to the pane's current file, and the shortcuts that run from
// the pane's file list, hidden items included.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/printers/Printers.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest>

namespace {

using SaveDialogAnswer::typeAndSave;

using namespace FileLists;
using namespace TestFiles;

// The value 1 picks the first pane and any other value the second. The tests pass only 1 or 2, so
// 3 - pane names the opposite pane: 3 - 1 = 2 and 3 - 2 = 1.
TFileListBox &fileList(TForm2 &form, int pane)
{
    return pane == 1 ? *form.filtre_rep : *form.filtre_rep2;
}

TPopupMenu &menu(TForm2 &form, int pane)
{
    return pane == 1 ? *form.PopupMenu1 : *form.PopupMenu2;
}

// The items an opening rule adapts, by pane.
struct RuleItems {
    // The order of the fields matters, because ruleItems() fills them by position. The pointers
    // are borrowed from the form's menus and must not be used after the form is gone.
    TMenuItem *print, *convertIcoBmp, *convert, *wallpaper;
};

// The two menus name the same command differently, sometimes only in the case of a letter
// (ConvertIcoBmp1 and convertIcoBmp2), so each pane has its own list of names and none can be
// built from the other by swapping the digit.
RuleItems ruleItems(TForm2 &form, int pane)
{
    TPopupMenu &m = menu(form, pane);
    if (pane == 1)
        return {m.item(QStringLiteral("Printimage1")), m.item(QStringLiteral("ConvertIcoBmp1")),
            m.item(QStringLiteral("ConvertBmpJPG1")), m.item(QStringLiteral("Makewallpaper1"))};
    return {m.item(QStringLiteral("Printpicture2")), m.item(QStringLiteral("convertIcoBmp2")),
        m.item(QStringLiteral("ConvertBmpJPG2")), m.item(QStringLiteral("MakeWallpaper2"))};
}

// The window with pane `pane` on a folder holding `files`, the other pane on an empty one.
struct Window : TestWindow {
    // The files go into folder A whichever pane is asked for, so in tests built on this struct
    // drives.a is the folder of the tested pane and drives.b that of the opposite one. They are
    // written before the window opens on the folder, so that the first listing already holds them.
    Window(int pane, const QStringList &files)
    {
        // Each file holds its own name as content, not picture data, so what the tests expect of a
        // picture rests on its name alone.
        for (const QString &name : files)
            drives.dir.makeFile(QStringLiteral("A/") + name, name.toUtf8());
        openShowing(pane);
    }
};

// The names stand in sorted order because the tests compare folder listings with this list element
// by element. One extension is in capitals, and both the three-letter and four-letter JPEG endings
// are present because the opening rule is expected to treat them differently.
const QStringList pictures {"a.ico", "b.gif", "c.jpeg", "d.JPG", "e.bmp"};

} // namespace

// Qt Test calls each private slot as a test, and runs one with a matching _data slot once per row
// of that table. Every test builds its own form and folders, so nothing a command changes carries
// over to the next row.
class TestPaneMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsOfBothMenus_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shortCut");
        QTest::addColumn<bool>("visible");
        struct Row {
            const char *name1, *name2, *text1, *text2;
            int shortCut;
            bool visible;
        };
        // The index in this array is the expected position in the menu, so the order is part of
        // the test. An empty text marks a separator. The numbers of the Ctrl rows are 16384 plus
        // the character code of the letter: for Ctrl+V, 16384 + 86 = 16470.
        const Row rows[] = {
            {"effecer1", "effacer2", "Delete\tSuppr", "Delete\tSuppr", 46, true},
            {"deplacer1", "Deplacer2", "Move\tCtrl+V", "Move\tCtrl+V", 16470, true},
            {"Copier1", "Copier2", "Copy\tCtrl+C", "Copy\tCtrl+C", 16451, true},
            {"renomer1", "Renomer2", "Rename\tCtrl+R", "Rename\tCtrl+R", 16466, true},
            {"N3", "N1", "", "", 0, true},
            {"Savewiththissize1", "Savewiththissize2", "Save with this size", "Save with this size", 0,
                false},
            {"ConvertBmpJPG1", "ConvertBmpJPG2", "Convert Bmp/JPG", "Convert Bmp/JPG", 0, false},
            {"ConvertIcoBmp1", "convertIcoBmp2", "Convert Ico/Bmp", "Convert Ico/Bmp", 0, true},
            {"Makewallpaper1", "MakeWallpaper2", "Make wallpaper", "Make Wallpaper", 0, true},
            {"N4", "N2", "", "", 0, true},
            {"print21", "PrintReal1", "Print Form\tCtrl+P", "Print Form\tCtrl+P", 16464, false},
            {"Printimage1", "Printpicture2", "Print image\tCtrl+I", "Print Picture\tCtrl+I", 16457, true},
            {"Printersetup1", "Printersetup2", "Printer setup\tCtrl+S", "Printer setup\tCtrl+S", 16467, true},
            {"Update2", "Update1", "Update\tF5", "Update\tF5", 116, true},
            // Named after what it undoes once the menu opens (tst_undo).
            {"Undo1", "Undo2", "Undo\tCtrl+Z", "Undo\tCtrl+Z", 16474, true},
        };
        for (int pane : {1, 2})
            for (int row = 0; row < int(std::size(rows)); ++row) {
                const Row &r = rows[row];
                const char *name = pane == 1 ? r.name1 : r.name2;
                // The item name serves as the row tag. No name occurs twice across the two menus,
                // so a failure points to one item of one pane.
                QTest::addRow("%s", name)
                    << pane << row << QString::fromLatin1(name)
                    << QString::fromLatin1(pane == 1 ? r.text1 : r.text2) << r.shortCut << r.visible;
            }
    }

    // Checks the menus as the form builds them, before any opening rule has run. The captions and
    // visibility found here are the starting point that other tests use to tell whether a rule has
    // run.
    void rowsOfBothMenus()
    {
        QFETCH(int, pane);
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, shortCut);
        QFETCH(bool, visible);
        // The drives are declared before the form and so are destroyed after it.
        TwoDrives drives;
        TForm2 form(drives.table);
        const QList<TMenuItem *> all = menu(form, pane).items();
        // A failed comparison leaves the test here, so the size check also keeps the lookup below
        // in range: the rows run from 0 to 14.
        QCOMPARE(all.size(), 15);
        TMenuItem *item = all.at(row);
        QCOMPARE(item->name(), name);
        // For a separator only this flag is checked, and its text is not compared.
        QCOMPARE(item->isSeparator(), text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(item->text(), text);
        QCOMPARE(item->shortCut(), shortCut);
        QCOMPARE(item->isVisible(), visible);
        // Hidden items must be enabled too, because their shortcuts are expected to work while
        // they are out of sight.
        QVERIFY(item->isEnabled());
    }

    void openingRule_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<bool>("byShortCut");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("convertIcoBmp");
        QTest::addColumn<QString>("convert"); // the caption when shown; empty when hidden
        QTest::addColumn<QString>("wallpaper");
        // The selection and the current file are separate inputs, since a list that allows several
        // selected files can have a current one that is not among them.
        struct Case {
            const char *tag;
            QStringList files, selected;
            const char *current;
            bool print, convertIcoBmp;
            const char *convert, *wallpaper;
        };
        // Print is expected whenever something is selected, even if the current file is not. The
        // two convert items and the Make caption also need the current file itself to be selected:
        // e.bmp as current with no selection hides all three items and gives the Clear caption.
        // With d.JPG and e.bmp selected and a.ico current, only print stays visible of those
        // three.
        const Case cases[] = {
            {".BMP", pictures, {"e.bmp"}, "e.bmp", true, false, "Convert BMP/JPG", "Make Walpaper"},
            {".JPG", pictures, {"d.JPG"}, "d.JPG", true, false, "Convert JPG/BMP", "Clear Walpaper"},
            {".GIF", pictures, {"b.gif"}, "b.gif", true, false, "", "Clear Walpaper"},
            {".JPEG", pictures, {"c.jpeg"}, "c.jpeg", true, false, "", "Clear Walpaper"},
            {".ICO", pictures, {"a.ico"}, "a.ico", true, true, "", "Clear Walpaper"},
            {"empty list", {}, {}, "", false, false, "", "Clear Walpaper"},
            {"current not selected, others selected", pictures, {"d.JPG", "e.bmp"}, "a.ico", true, false, "",
                "Clear Walpaper"},
            {"current not selected, none selected", pictures, {}, "e.bmp", false, false, "",
                "Clear Walpaper"},
        };
        // Two panes, two ways to trigger the rule and eight cases give 32 rows. Both triggers
        // share the same expectations, so the key must adapt the menu exactly as opening it does.
        for (int pane : {1, 2})
            for (bool byShortCut : {false, true})
                for (const Case &c : cases)
                    QTest::addRow("pane %d, %s, %s", pane, byShortCut ? "Ctrl+I" : "opening", c.tag)
                        << pane << byShortCut << c.files << c.selected << QString::fromLatin1(c.current)
                        << c.print << c.convertIcoBmp << QString::fromLatin1(c.convert)
                        << QString::fromLatin1(c.wallpaper);
    }

    void openingRule()
    {
        QFETCH(int, pane);
        QFETCH(bool, byShortCut);
        QFETCH(QStringList, files);
        QFETCH(QStringList, selected);
        QFETCH(QString, current);
        QFETCH(bool, print);
        QFETCH(bool, convertIcoBmp);
        QFETCH(QString, convert);
        QFETCH(QString, wallpaper);
        Window window(pane, files);
        TForm2 &form = *window.form;
        select(fileList(form, pane), selected, current);
        // With a current selected file the key opens the print preview, which is closed at once.
        ModalAnswerer closePreview([](QWidget *modal) { modal->close(); });
        if (byShortCut)
            QTest::keyClick(&fileList(form, pane), Qt::Key_I, Qt::ControlModifier);
        else if (pane == 1)
            form.PopupMenu1Popup();
        else
            form.PopupMenu2Popup();

        // Read only after the rule has run. The captions the rule gives are spelled differently
        // from those the menus are built with, so a caption left untouched cannot pass for an
        // adapted one.
        const RuleItems rule = ruleItems(form, pane);
        QCOMPARE(rule.print->isVisible(), print);
        QCOMPARE(rule.convertIcoBmp->isVisible(), convertIcoBmp);
        // An empty expected caption means the item must be hidden. Its caption is then not
        // compared, as it may still hold the text of an earlier picture.
        QCOMPARE(rule.convert->isVisible(), !convert.isEmpty());
        if (!convert.isEmpty())
            QCOMPARE(rule.convert->caption(), convert);
        QCOMPARE(rule.wallpaper->caption(), wallpaper);
        QVERIFY(rule.wallpaper->isVisible());
        // The other pane's menu is left alone.
        QCOMPARE(ruleItems(form, 3 - pane).wallpaper->caption(),
            pane == 1 ? QStringLiteral("Make Wallpaper") : QStringLiteral("Make wallpaper"));
        // Nothing ran on the files.
        QCOMPARE(filesIn(window.drives.a), files);
        // The rule may read the selection but must not change it, or the command that follows
        // would act on other files.
        QCOMPARE(selectedItems(fileList(form, pane)), selected);
    }

    // Goes through a real context menu event, so it covers the link from the click to the rule and
    // on to the rows a user sees.
    void rightClickShowsTheAdaptedMenu()
    {
        Window window(2, pictures);
        TForm2 &form = *window.form;
        select(*form.filtre_rep2, {"e.bmp"}, QStringLiteral("e.bmp"));
        QStringList shown;
        // The list of rows is compared straight after the event is sent, so the menu has to be
        // read and closed while that call is still running. A timer started beforehand does this
        // from inside it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            // A tick can come before the menu is up. It then does nothing and the next one, 20 ms
            // later, tries again.
            auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!open)
                return;
            // Only rows a user could choose are collected; separators and hidden items are left
            // out.
            for (QAction *action : open->actions())
                if (action->isVisible() && !action->isSeparator())
                    shown << action->text();
            // Stopped before the menu closes, so that no later tick can add the same rows a second
            // time.
            closer.stop();
            open->close();
        });
        closer.start(20);
        QContextMenuEvent click(
            QContextMenuEvent::Mouse, QPoint(5, 5), form.filtre_rep2->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.filtre_rep2->viewport(), &click);
        // Ten of the fifteen rows remain for e.bmp: two are separators, and Save with this size,
        // Convert Ico/Bmp and Print Form are hidden. The BMP/JPG row, hidden when the menu is
        // built, has been brought out by the rule.
        QCOMPARE(shown,
            (QStringList {"Delete\tSuppr", "Move\tCtrl+V", "Copy\tCtrl+C", "Rename\tCtrl+R",
                "Convert BMP/JPG", "Make Walpaper", "Print Picture\tCtrl+I", "Printer setup\tCtrl+S",
                "Update\tF5", "Undo\tCtrl+Z"}));
        // Closing the menu runs nothing.
        QCOMPARE(filesIn(window.drives.a), pictures);
        QCOMPARE(filesIn(window.drives.b), QStringList {});
    }

    // Runs the rule three times on one form, because each run must also undo what the previous one
    // set. A fresh form per picture would not show a caption or a visible item left over from the
    // last file.
    void convertCaptionFollowsTheLastPicture()
    {
        Window window(2, pictures);
        TForm2 &form = *window.form;
        // Looked up once and used after every run, so the rule has to change these items in place
        // rather than replace them.
        const RuleItems rule = ruleItems(form, 2);
        select(*form.filtre_rep2, {"d.JPG"}, QStringLiteral("d.JPG"));
        form.PopupMenu2Popup();
        QCOMPARE(rule.convert->text(), QStringLiteral("Convert JPG/BMP"));
        select(*form.filtre_rep2, {"e.bmp"}, QStringLiteral("e.bmp"));
        form.PopupMenu2Popup();
        QCOMPARE(rule.convert->text(), QStringLiteral("Convert BMP/JPG"));
        QCOMPARE(rule.wallpaper->text(), QStringLiteral("Make Walpaper"));
        // The step from a bitmap to a GIF is the one that must hide an item already showing and
        // turn the wallpaper caption back.
        select(*form.filtre_rep2, {"b.gif"}, QStringLiteral("b.gif"));
        form.PopupMenu2Popup();
        QVERIFY(!rule.convert->isVisible());
        QCOMPARE(rule.wallpaper->text(), QStringLiteral("Clear Walpaper"));
    }

    void iconHidesSaveWithThisSizeFromPane1Only_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("current");
        // One flag serves both menus: an icon in pane 1 hides the item in pane 1's menu and in
        // pane 2's, while an icon in pane 2 leaves both showing.
        QTest::addColumn<bool>("shown");
        QTest::newRow("pane 1, icon") << 1 << "a.ico" << false;
        QTest::newRow("pane 2, icon") << 2 << "a.ico" << true;
        QTest::newRow("pane 1, bitmap") << 1 << "e.bmp" << true;
    }

    void iconHidesSaveWithThisSizeFromPane1Only()
    {
        QFETCH(int, pane);
        QFETCH(QString, current);
        QFETCH(bool, shown);
        Window window(pane, pictures);
        TForm2 &form = *window.form;
        // Both items are built hidden, so they are made visible first. Otherwise hiding them would
        // leave nothing to observe.
        TMenuItem *save1 = form.PopupMenu1->item(QStringLiteral("Savewiththissize1"));
        TMenuItem *save2 = form.PopupMenu2->item(QStringLiteral("Savewiththissize2"));
        // As the enlarged view leaves them while it is open.
        save1->setVisible(true);
        save2->setVisible(true);
        select(fileList(form, pane), {current}, current);
        // The rule runs first, then the copy.
        QTest::keyClick(&fileList(form, pane), Qt::Key_C, Qt::ControlModifier);
        // The copy has to be finished before the target folder is read.
        QVERIFY(JobWait::ended(form));
        QCOMPARE(save1->isVisible(), shown);
        QCOMPARE(save2->isVisible(), shown);
        // The arrival of the file proves that the key went on to its command and did not stop
        // after the rule.
        QCOMPARE(filesIn(window.drives.b), QStringList {current});
    }

    void shortCutsRunTheirCommand_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("hidden"); // an item hidden beforehand; empty for none
        QTest::addColumn<QString>("effect");
        // The effect is a key into the table of expected results in the test, so a new word here
        // needs an entry there.
        struct Key {
            const char *tag;
            int key, modifiers;
            const char *hidden1, *hidden2, *effect;
        };
        const int ctrl = Qt::ControlModifier;
        // The Ctrl+P row names no item to hide because Print Form is already hidden in both menus
        // when they are built. The other hidden rows repeat a key that also appears with its item
        // visible, and expect the same effect.
        const Key keys[] = {
            {"Suppr", Qt::Key_Delete, 0, "", "", "deleted"},
            {"Suppr, item hidden", Qt::Key_Delete, 0, "effecer1", "effacer2", "deleted"},
            {"Ctrl+V", Qt::Key_V, ctrl, "", "", "moved"},
            {"Ctrl+C", Qt::Key_C, ctrl, "", "", "copied"},
            {"Ctrl+C, item hidden", Qt::Key_C, ctrl, "Copier1", "Copier2", "copied"},
            {"Ctrl+R", Qt::Key_R, ctrl, "", "", "renamed"},
            {"F5", Qt::Key_F5, 0, "", "", "reread"},
            {"F5, item hidden", Qt::Key_F5, 0, "Update2", "Update1", "reread"},
            {"Ctrl+I", Qt::Key_I, ctrl, "", "", "previewed"},
            {"Ctrl+S", Qt::Key_S, ctrl, "", "", "printer setup"},
            {"Ctrl+P, item hidden", Qt::Key_P, ctrl, "", "", "form printed"},
        };
        for (int pane : {1, 2})
            for (const Key &k : keys)
                QTest::addRow("pane %d, %s", pane, k.tag)
                    << pane << k.key << k.modifiers << QString::fromLatin1(pane == 1 ? k.hidden1 : k.hidden2)
                    << QString::fromLatin1(k.effect);
    }

    void shortCutsRunTheirCommand()
    {
        QFETCH(int, pane);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, hidden);
        QFETCH(QString, effect);
        Window window(pane, {"one.bmp"});
        TForm2 &form = *window.form;
        // With this box unchecked, deleting, moving and copying are expected to run without any
        // modal window, which the count of answered windows checks further down.
        form.Warning->setChecked(false);
        TFileListBox &list = fileList(form, pane);
        select(list, {"one.bmp"}, QStringLiteral("one.bmp"));
        if (!hidden.isEmpty())
            menu(form, pane).item(hidden)->setVisible(false);
        // Shows whether a command read the list again.
        window.drives.dir.makeFile(QStringLiteral("A/late.bmp"));
        // Set up before the key is pressed, since a modal window holds up the key call until
        // something closes it. Renaming needs a name typed in; for the rest, OK is pressed on
        // whatever appears, so an unexpected box shows up as a wrong count instead of blocking the
        // test.
        std::unique_ptr<ModalAnswerer> answer(effect == QLatin1String("renamed")
                ? std::make_unique<ModalAnswerer>(
                    [](QWidget *modal) { typeAndSave(modal, QStringLiteral("two.bmp")); })
                : ModalAnswerer::pressButton(QStringLiteral("OK")));

        // The output file lies beside folders A and B, not inside them, so printing does not alter
        // the folder contents compared below.
        const QString printed = window.drives.dir.path(QStringLiteral("form.pdf"));
        form.printers().setPdfOutputFile(printed);

        QTest::keyClick(&list, Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers));
        QVERIFY(JobWait::ended(form));

        // The opening rule ran before the command, on the selection as it stood. The preview and
        // the printer setup are modal windows, closed by the answerer.
        QCOMPARE(ruleItems(form, pane).wallpaper->caption(), QStringLiteral("Make Walpaper"));
        // Just these three effects open a window, and exactly one. A confirmation box during a
        // copy would make the count 1 instead of 0 and fail the test.
        const QStringList modal {
            QStringLiteral("renamed"), QStringLiteral("previewed"), QStringLiteral("printer setup")};
        QCOMPARE(answer->answered(), modal.contains(effect) ? 1 : 0);
        QCOMPARE(QFile::exists(printed), effect == QLatin1String("form printed"));
        // The file late.bmp is in the folder in every entry, but in the list only if the command
        // read the folder again. After a copy this pane's folder holds late.bmp and one.bmp while
        // its list still shows one.bmp alone; after a move the list shows late.bmp, so it was
        // reread.
        const QHash<QString, std::tuple<QStringList, QStringList, QStringList>> expected {
            // files of this pane's folder, files of the other one, this pane's list
            {QStringLiteral("deleted"), {{"late.bmp"}, {}, {"late.bmp"}}},
            {QStringLiteral("moved"), {{"late.bmp"}, {"one.bmp"}, {"late.bmp"}}},
            {QStringLiteral("copied"), {{"late.bmp", "one.bmp"}, {"one.bmp"}, {"one.bmp"}}},
            {QStringLiteral("renamed"), {{"late.bmp", "two.bmp"}, {}, {"late.bmp", "two.bmp"}}},
            {QStringLiteral("reread"), {{"late.bmp", "one.bmp"}, {}, {"late.bmp", "one.bmp"}}},
            {QStringLiteral("previewed"), {{"late.bmp", "one.bmp"}, {}, {"one.bmp"}}},
            {QStringLiteral("printer setup"), {{"late.bmp", "one.bmp"}, {}, {"one.bmp"}}},
            {QStringLiteral("form printed"), {{"late.bmp", "one.bmp"}, {}, {"one.bmp"}}},
        };
        // An effect without an entry would yield three empty lists, and the next comparison would
        // fail because late.bmp is always in the folder.
        const auto [here, there, listed] = expected.value(effect);
        QCOMPARE(filesIn(window.drives.a), here);
        QCOMPARE(filesIn(window.drives.b), there);
        QCOMPARE(items(list), listed);
        // The opposite pane must show what has arrived in its folder, so a copy or move has to
        // refresh that list as well.
        QCOMPARE(items(fileList(form, 3 - pane)), there);
        // Running a command by its key must not bring its hidden item back into view.
        if (!hidden.isEmpty())
            QVERIFY(!menu(form, pane).item(hidden)->isVisible());
    }

    // Uses the same file, selection and unchecked box with which Delete and Ctrl+C do act from the
    // file list, so the widget that receives the key is the only difference.
    void shortCutsDoNothingOutsideTheFileLists()
    {
        Window window(2, {"one.bmp"});
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        select(*form.filtre_rep2, {"one.bmp"}, QStringLiteral("one.bmp"));
        std::unique_ptr<ModalAnswerer> noBox(ModalAnswerer::pressButton(QStringLiteral("OK")));
        // The casts give the two pointers one common type, which the braced list of the loop
        // needs.
        for (QWidget *elsewhere :
            {static_cast<QWidget *>(form.repert_list2), static_cast<QWidget *>(form.lecteur2)}) {
            QTest::keyClick(elsewhere, Qt::Key_Delete);
            // Waits even though no job is expected: one started by mistake then finishes and shows
            // in the folders instead of escaping the checks.
            QVERIFY(JobWait::ended(form));
            QTest::keyClick(elsewhere, Qt::Key_C, Qt::ControlModifier);
            QVERIFY(JobWait::ended(form));
        }
        QCOMPARE(noBox->answered(), 0);
        QCOMPARE(filesIn(window.drives.a), QStringList {"one.bmp"});
        QCOMPARE(filesIn(window.drives.b), QStringList {});
        // The caption from the building of the menu is still there, so the opening rule did not
        // run either, although a selected bitmap would have changed it.
        QCOMPARE(form.PopupMenu2->item(QStringLiteral("MakeWallpaper2"))->caption(),
            QStringLiteral("Make Wallpaper"));
    }

    void pane2KeysRunPane2Commands()
    {
        // The same key in each list acts on that list's pane only.
        TwoDrives drives;
        // Both folders need a file here, so the test sets up the drives and form itself instead of
        // using Window, which leaves one pane empty.
        drives.dir.makeFile(QStringLiteral("A/left.bmp"));
        drives.dir.makeFile(QStringLiteral("B/right.bmp"));
        TForm2 form(drives.table);
        // The folders are opened before the files are selected, since a file can be selected only
        // once its list holds it.
        form.repert_list->setDirectory(drives.a);
        form.repert_list2->setDirectory(drives.b);
        select(*form.filtre_rep, {"left.bmp"}, QStringLiteral("left.bmp"));
        select(*form.filtre_rep2, {"right.bmp"}, QStringLiteral("right.bmp"));
        QTest::keyClick(form.filtre_rep2, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        // The copy went from B to A. If pane 1's command had answered the key, left.bmp would have
        // turned up in B.
        QCOMPARE(filesIn(drives.a), (QStringList {"left.bmp", "right.bmp"}));
        QCOMPARE(filesIn(drives.b), QStringList {"right.bmp"});
        QCOMPARE(form.PopupMenu2->item(QStringLiteral("MakeWallpaper2"))->caption(),
            QStringLiteral("Make Walpaper"));
        // A selected bitmap stands in pane 1 too, so its caption would have changed had its rule
        // run. That it kept the built one shows that only pane 2's rule was called.
        QCOMPARE(form.PopupMenu1->item(QStringLiteral("Makewallpaper1"))->caption(),
            QStringLiteral("Make wallpaper"));
    }
};

// The test class is defined in this source file, so the generated meta-object code is included
// after it, where the full class is known.
BRINDLEWICK_TEST_MAIN(TestPaneMenus)
#include "tst_panemenus.moc"
