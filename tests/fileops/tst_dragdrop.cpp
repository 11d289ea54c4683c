// Drag and drop through the real main window: drops between the file lists,
// on the bin, the bin's click, the drag cursor numbers, drops from other
// programs, and Delete released in a list. Real drags: tst_dragdrop_x11.

#include "app/TForm2.h"
#include "fileops/DragDrop.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/CardPanes.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QMimeData>
#include <QPrintDialog>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {

using namespace FileLists;
using namespace TestFiles;

int selectedCount(const TFileListBox &list)
{
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        n += list.selected(i) ? 1 : 0;
    return n;
}

// The shown window with pane 1 on folder A (a, b, c) and pane 2 on folder B (z).
struct Window : TestWindow {
    int rereads1 = 0;
    int rereads2 = 0;

    Window()
    {
        for (const char *name : {"A/a.jpg", "A/b.jpg", "A/c.jpg", "B/z.jpg"})
            drives.dir.makeFile(QLatin1String(name), QByteArray(name));
        open(Placing::Shown);
        countRereads(list(1), rereads1);
        countRereads(list(2), rereads2);
    }

    // A re-read ends with the change event and leaves nothing selected.
    static void countRereads(TFileListBox &list, int &count)
    {
        QObject::connect(&list, &TFileListBox::listChanged, &list, [&list, &count] {
            if (selectedCount(list) == 0 && list.itemIndex() < 0)
                ++count;
        });
    }

    // Sends a drag from another program (no source in this one) carrying `path` over `widget`.
    // The window system delivers such a drag to the window, which decides by the point.
    static bool outsideDragAccepted(QWidget *widget, const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget *window = widget->window();
        const QPoint pos = widget->mapTo(window, widget->rect().center());
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->windowHandle(), &enter);
        return enter.isAccepted();
    }

    // The whole drop of `path` from another program over `widget`: enter, move, drop. The action the
    // window answers with; Qt::IgnoreAction when refused.
    static Qt::DropAction outsideDrop(QWidget *widget, const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWindow *window = widget->window()->windowHandle();
        const QPoint pos = widget->mapTo(widget->window(), widget->rect().center());
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

class TestDragDrop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dropOnTheOtherListCopiesTheSelection()
    {
        Window w;
        TForm2 &form = *w.form;
        selectOnly(*form.filtre_rep, {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")});
        form.filtre_rep2DragDrop(form.filtre_rep);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(filesIn(w.drives.b), QStringList({"a.jpg", "c.jpg", "z.jpg"}));
        QCOMPARE(QFile(w.drives.onB(QStringLiteral("c.jpg"))).size(), qint64(7));
        QCOMPARE(w.rereads2, 1);
        QCOMPARE(form.filtre_rep2->count(), 3);
        QCOMPARE(filesIn(w.drives.a).size(), 3); // a drop copies, never moves

        // The other way round: pane 2's selection into pane 1.
        selectOnly(*form.filtre_rep2, {QStringLiteral("z.jpg")});
        form.filtre_repDragDrop(form.filtre_rep2);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "b.jpg", "c.jpg", "z.jpg"}));
        QCOMPARE(w.rereads1, 1);
    }

    void dropOnTheListItCameFromDoesNothing()
    {
        Window w;
        TForm2 &form = *w.form;
        selectOnly(*form.filtre_rep, {QStringLiteral("a.jpg")});
        QVERIFY(form.filtre_repDragOver(form.filtre_rep)); // the pointer accepts it
        form.filtre_repDragDrop(form.filtre_rep);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(filesIn(w.drives.b), QStringList({"z.jpg"}));
        QCOMPARE(w.rereads1 + w.rereads2, 0);
        QCOMPARE(selectedCount(*form.filtre_rep), 1);
    }

    void dropWhileBothPanesShowOneFolder()
    {
        Window w;
        TForm2 &form = *w.form;
        form.repert_list2->setDirectory(w.drives.a);
        w.rereads2 = 0;
        selectOnly(*form.filtre_rep, {QStringLiteral("a.jpg")});
        form.filtre_rep2DragDrop(form.filtre_rep);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(filesIn(w.drives.a).size(), 3);
        QCOMPARE(w.rereads1 + w.rereads2, 0);
    }

    void dropWithoutSelectionStillRereads()
    {
        Window w;
        TForm2 &form = *w.form;
        form.filtre_rep2DragDrop(form.filtre_rep);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(filesIn(w.drives.b), QStringList({"z.jpg"}));
        QCOMPARE(w.rereads2, 1);
    }

    // A copy that fails ends the drop there: the files before it are copied, the target is not re-read.
    void aFailedCopyEndsTheDrop()
    {
        Window w;
        TForm2 &form = *w.form;
        const QString readOnly = w.drives.dir.makeFile(QStringLiteral("B/b.jpg"), "old");
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        selectOnly(
            *form.filtre_rep, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        // The read-only b.jpg there is another file: the user chooses to replace it, which fails.
        const auto answers = ModalAnswerer::pressButtons({QStringLiteral("Replace"), QStringLiteral("OK")});
        form.filtre_rep2DragDrop(form.filtre_rep);
        QVERIFY(JobWait::ended(form));
        QTRY_COMPARE(answers->answered(), 2);
        QCOMPARE(answers->seenTexts().size(), 1);
        QVERIFY(answers->seenTexts().first().startsWith(QStringLiteral("Ne peut créer le fichier ")));
        QCOMPARE(filesIn(w.drives.b), QStringList({"a.jpg", "b.jpg", "z.jpg"}));
        QCOMPARE(w.rereads2, 0);
        QFile old(readOnly);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void dropOfNamesThatFoldToOneOnACard_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("fusefat default") << QString();
        QTest::newRow("use_ino") << QStringLiteral("use_ino");
    }

    // The card takes "img_1.jpg" for the "IMG_1.jpg" the drop has just copied there: the drop
    // stops with the error box naming both instead of writing the second over the first.
    void dropOfNamesThatFoldToOneOnACard()
    {
        QFETCH(QString, options);
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        CardPanes panes;
        if (!panes.open(
                options, {{QStringLiteral("IMG_1.jpg"), "first"}, {QStringLiteral("img_1.jpg"), "second"}}))
            return;
        TForm2 &form = *panes.form;
        form.filtre_rep->selectAll();
        const QStringList order = items(*form.filtre_rep);
        QCOMPARE(order.size(), 2);
        const QString first = order.at(0), second = order.at(1);
        QCOMPARE(JobWait::errorBoxesOf(form, [&] { form.filtre_rep2DragDrop(form.filtre_rep); }),
            QStringList {
                QStringLiteral("Cannot copy file %1 to %2: the volume ignores the case of names, and that "
                               "name is %3, which this copy has just written from %4.")
                    .arg(panes.onDisk(second), panes.onCard(second), panes.onCard(first),
                        panes.onDisk(first))});
        QCOMPARE(filesIn(panes.card->root()), QStringList {first});
        QCOMPARE(contents(panes.onCard(first)), contents(panes.onDisk(first)));
        QCOMPARE(contents(panes.onDisk(QStringLiteral("IMG_1.jpg"))), QByteArray("first"));
        QCOMPARE(contents(panes.onDisk(QStringLiteral("img_1.jpg"))), QByteArray("second"));
        QCOMPARE(items(*form.filtre_rep2), QStringList());
    }

    // Over a list the source's cursor number follows its selection; the bin leaves it as the lists set it.
    void dragCursors()
    {
        Window w;
        TForm2 &form = *w.form;
        QCOMPARE(form.filtre_rep->DragCursor, DragDrop::crDrag);
        selectOnly(*form.filtre_rep, {QStringLiteral("a.jpg")});
        QVERIFY(form.filtre_rep2DragOver(form.filtre_rep));
        QCOMPARE(form.filtre_rep->DragCursor, DragDrop::crDrag);
        selectOnly(*form.filtre_rep, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QVERIFY(form.Image3DragOver(form.filtre_rep));
        QCOMPARE(form.filtre_rep->DragCursor, DragDrop::crDrag);
        QVERIFY(form.filtre_rep2DragOver(form.filtre_rep));
        QCOMPARE(form.filtre_rep->DragCursor, DragDrop::crMultiDrag);
        QCOMPARE(form.filtre_rep2->DragCursor, DragDrop::crDrag);

        // What a running drag shows, and what it carries out of the window, only a real drag
        // shows: tst_dragdrop_x11.
    }

    void onlyTheWindowsOwnListsAreAccepted()
    {
        Window w;
        TForm2 &form = *w.form;
        for (QObject *stranger : {static_cast<QObject *>(nullptr), static_cast<QObject *>(form.repert_list),
                 static_cast<QObject *>(form.Image1)}) {
            QVERIFY(!form.filtre_repDragOver(stranger));
            QVERIFY(!form.filtre_rep2DragOver(stranger));
            QVERIFY(!form.Image3DragOver(stranger));
        }
        QVERIFY(form.Image3DragOver(form.filtre_rep2));
    }

    // Files from another program are taken wherever they land on the window, the lists and the bin
    // included: the file's folder opens in pane 2 with its picture, and the drop is answered as a
    // copy, so the other program keeps its file.
    void dropsFromOtherProgramsOnTheTargets_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("pane 1's file list") << QStringLiteral("filtre_rep");
        QTest::newRow("pane 2's file list") << QStringLiteral("filtre_rep2");
        QTest::newRow("the bin") << QStringLiteral("Image3");
        QTest::newRow("the bin's strip") << QStringLiteral("Panel4");
        QTest::newRow("pane 2's folder list") << QStringLiteral("repert_list2");
        QTest::newRow("pane 1's frame") << QStringLiteral("Panel2");
    }

    void dropsFromOtherProgramsOnTheTargets()
    {
        QFETCH(QString, control);
        Window w;
        TForm2 &form = *w.form;
        const QString photo
            = w.drives.dir.makeImage(QStringLiteral("A/Pics/photo.bmp"), TestDir::pattern(30, 20));
        auto *target = form.findChild<QWidget *>(control);
        QVERIFY(target);
        if (auto *list = qobject_cast<TFileListBox *>(target))
            target = list->viewport();
        QVERIFY(Window::outsideDragAccepted(target, photo));
        QCOMPARE(Window::outsideDrop(target, photo), Qt::CopyAction);
        QTRY_COMPARE(form.repert_list2->directory(), w.drives.onA(QStringLiteral("Pics")));
        QTRY_COMPARE(form.Image2->picture().width(), 30);
        QVERIFY(QFile::exists(photo));
        // Pane 1 and its files are left as they were.
        QCOMPARE(form.repert_list->directory(), w.drives.a);
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    }

    void dropOnTheBinDeletesThroughTheCommand_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("pane");
        QTest::newRow("pane 1, warning on") << true << 1;
        QTest::newRow("pane 1, warning off") << false << 1;
        QTest::newRow("pane 2, warning on") << true << 2;
    }

    void dropOnTheBinDeletesThroughTheCommand()
    {
        QFETCH(bool, warning);
        QFETCH(int, pane);
        Window w;
        TForm2 &form = *w.form;
        form.Warning->setChecked(warning);
        TFileListBox *list = pane == 1 ? form.filtre_rep : form.filtre_rep2;
        const QString folder = pane == 1 ? w.drives.a : w.drives.b;
        const QStringList names = pane == 1 ? QStringList {"a.jpg", "c.jpg"} : QStringList {"z.jpg"};
        selectOnly(*list, names);
        std::unique_ptr<ModalAnswerer> boxes(
            ModalAnswerer::pressButton(QStringLiteral("OK"), int(names.size())));
        form.Image3DragDrop(list);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(boxes->answered(), warning ? int(names.size()) : 0);
        for (const QString &name : names)
            QVERIFY(!QFile::exists(folder + QLatin1Char('/') + name));
        QCOMPARE(pane == 1 ? w.rereads1 : w.rereads2, 2); // the command's re-read, then the bin's
        QCOMPARE(pane == 1 ? w.rereads2 : w.rereads1, 0);
        if (warning)
            QVERIFY(boxes->seenTexts().first().contains(names.first()));
    }

    void clickOnTheBinOpensThePrinterSetup()
    {
        Window w;
        TForm2 &form = *w.form;
        selectOnly(*form.filtre_rep, {QStringLiteral("a.jpg")});
        QString seen;
        ModalAnswerer answer([&seen](QWidget *modal) {
            seen = modal->metaObject()->className();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        QTest::mouseClick(form.Image3, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(answer.answered(), 1);
        QCOMPARE(seen, QStringLiteral("QPrintDialog"));
        QCOMPARE(filesIn(w.drives.a).size(), 3);
    }

    // Delete runs the command on the press (the menu's shortcut); the release then finds nothing
    // selected. With Shift the shortcut does not match and the release runs it: once either way.
    void deleteKeyDeletesOnce_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("plain") << int(Qt::NoModifier);
        QTest::newRow("shift") << int(Qt::ShiftModifier);
    }

    void deleteKeyDeletesOnce()
    {
        QFETCH(int, modifiers);
        Window w;
        TForm2 &form = *w.form;
        form.Warning->setChecked(true);
        selectOnly(*form.filtre_rep, {QStringLiteral("b.jpg")});
        std::unique_ptr<ModalAnswerer> boxes(ModalAnswerer::pressButton(QStringLiteral("OK"), 2));
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QVERIFY(JobWait::ended(form));
        QTRY_VERIFY(!QFile::exists(w.drives.onA(QStringLiteral("b.jpg"))));
        QCOMPARE(boxes->answered(), 1);
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "c.jpg"}));
    }
};

BRINDLEWICK_TEST_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
