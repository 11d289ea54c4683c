// Undo through the main window, with the suite's own home Trash (never the user's): each file
// command taken back by Ctrl+Z or the menus' Undo item, several deep; files changed since, or whose
// name was taken since, left alone and named; "Annuler" in the middle; and a kill -9 in the middle
// of a large undo.

#include "app/TForm2.h"
#include "fileops/UndoHistory.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TMenuItem.h"
#include "platform/desktop/JobRunner.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/FileNames.h"
#include "tests/support/CardPanes.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tests/support/TrashEntries.h"
#include "tests/support/TrashFiles.h"
#include "tests/support/TrashKills.h"
#include "tools/PaneMenus.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>
#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace FileLists;
using namespace TrashFiles;

// Presses the button of that text in the next modal windows (questions, dialogs, boxes).
std::unique_ptr<ModalAnswerer> pressEverywhere(const QString &text, int times = 1)
{
    return std::make_unique<ModalAnswerer>(
        [text](QWidget *modal) {
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (button->text() == text) {
                    button->click();
                    return;
                }
            modal->close();
        },
        times);
}

// Pane 1 on drive A with `names` (each holding "photo <name>"), pane 2 on drive B with `onB`.
struct Window : TestWindow {
    explicit Window(const QList<QByteArray> &names, const QList<QByteArray> &onB = {})
    {
        for (const QByteArray &name : names)
            writeNamed(namedOnA(name), "photo " + name);
        for (const QByteArray &name : onB)
            writeNamed(namedOnB(name), "old photo " + name);
        open();
        form->Warning->setChecked(false);
    }
    void undoByKey() const { QTest::keyClick(&list(1), Qt::Key_Z, Qt::ControlModifier); }
};

// Plays the user of the progress window: presses "Annuler" once it has painted.
class PressAnnuler : public QObject {
public:
    PressAnnuler() { qApp->installEventFilter(this); }
    ~PressAnnuler() override { qApp->removeEventFilter(this); }
    bool pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!pressed && widget && event->type() == QEvent::Paint
            && widget->window()->objectName() == QLatin1String("ProgressWindow")) {
            pressed = true;
            QPushButton *cancel = widget->window()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
            QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

class TestUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVERIFY(removeTree(homeTrash())); }

    // A delete comes back from the Trash byte for byte, its Trash entry gone, the list showing it.
    void undoOfDeleteRestoresFromTheTrash_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("percent and accent") << QByteArray("café 100%.jpg");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.jpg");
    }

    void undoOfDeleteRestoresFromTheTrash()
    {
        QFETCH(QByteArray, name);
        Window window({name, "other.jpg"});
        window.selectNamed({name});
        QTest::keyClick(window.form->filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(*window.form));
        QVERIFY(!existsNamed(window.namedOnA(name)));
        QCOMPARE(TrashEntries::entries(homeTrash()).size(), 1);
        QCOMPARE(window.undoItem(1).caption(), QStringLiteral("Undo Delete of 1 file"));

        window.undoByKey();
        QVERIFY(JobWait::ended(*window.form));
        QCOMPARE(TrashEntries::readAll(window.namedOnA(name)), "photo " + name);
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/info").isEmpty());
        QVERIFY(items(*window.form->filtre_rep).contains(FileNames::decode(name)));
        QCOMPARE(window.undoItem(2).caption(), QStringLiteral("Undo"));
        QVERIFY(!window.undoItem(2).isEnabled());
    }

    // Each command taken back as a whole: copies to the Trash, moves and renames back, a replaced
    // photo back from the Trash with the new one in its place in the Trash.
    void undoTakesTheCommandBack_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("copy") << "copy"
                              << "Undo Copy of 2 files";
        QTest::newRow("move") << "move"
                              << "Undo Move of 2 files";
        QTest::newRow("rename") << "rename"
                                << "Undo Rename of 1 file";
        QTest::newRow("replace") << "replace"
                                 << "Undo Copy of 1 file";
        // The file there has the same bytes: the move only took the source's name away.
        QTest::newRow("move onto the same bytes") << "same bytes"
                                                  << "Undo Move of 1 file";
    }

    void undoTakesTheCommandBack()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        Window window({"a.jpg", "b.jpg"},
            command == QLatin1String("replace") ? QList<QByteArray> {"a.jpg"} : QList<QByteArray> {});
        TForm2 &form = *window.form;
        const bool sameBytes = command == QLatin1String("same bytes");
        if (sameBytes)
            writeNamed(window.namedOnB("a.jpg"), "photo a.jpg");
        std::unique_ptr<ModalAnswerer> answers;
        if (command == QLatin1String("rename")) {
            window.selectNamed({"a.jpg"});
            answers = std::make_unique<ModalAnswerer>(
                [](QWidget *modal) { SaveDialogAnswer::typeAndSave(modal, QStringLiteral("renamed.jpg")); });
            form.renomer1Click();
        } else if (command == QLatin1String("replace")) {
            window.selectNamed({"a.jpg"});
            answers = pressEverywhere(QStringLiteral("Replace"));
            QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        } else if (sameBytes) {
            window.selectNamed({"a.jpg"});
            QTest::keyClick(form.filtre_rep, Qt::Key_V, Qt::ControlModifier);
        } else {
            window.selectNamed({"a.jpg", "b.jpg"});
            QTest::keyClick(form.filtre_rep, command == QLatin1String("copy") ? Qt::Key_C : Qt::Key_V,
                Qt::ControlModifier);
        }
        QVERIFY(JobWait::ended(form));
        if (answers)
            QCOMPARE(answers->answered(), 1);
        QCOMPARE(window.undoItem(1).caption(), caption);
        QVERIFY(window.undoItem(1).isEnabled());

        const QStringList boxes = JobWait::errorBoxesOf(form, [&] { window.undoByKey(); });
        QCOMPARE(boxes, QStringList());
        // Drive A as it was, whatever the command.
        QCOMPARE(TrashEntries::readAll(window.namedOnA("a.jpg")), "photo a.jpg");
        QCOMPARE(TrashEntries::readAll(window.namedOnA("b.jpg")), "photo b.jpg");
        QCOMPARE(items(*form.filtre_rep), QStringList({"a.jpg", "b.jpg"}));
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
        const auto trashed = TrashEntries::entries(homeTrash());
        if (command == QLatin1String("copy")) {
            QCOMPARE(trashed.size(), 2);
            for (const TrashEntries::Entry &entry : trashed)
                QVERIFY(entry.path == window.namedOnB("a.jpg") || entry.path == window.namedOnB("b.jpg"));
            QVERIFY(items(*form.filtre_rep2).isEmpty());
        } else if (command == QLatin1String("replace")) {
            QCOMPARE(TrashEntries::readAll(window.namedOnB("a.jpg")), "old photo a.jpg");
            QCOMPARE(trashed.size(), 1);
            QCOMPARE(trashed.first().path, window.namedOnB("a.jpg"));
            QCOMPARE(TrashEntries::readAll(homeTrash() + "/files/" + trashed.first().name), "photo a.jpg");
        } else if (sameBytes) {
            QVERIFY(trashed.isEmpty());
            QCOMPARE(items(*form.filtre_rep2), QStringList {"a.jpg"});
            QCOMPARE(TrashEntries::readAll(window.namedOnB("a.jpg")), "photo a.jpg");
        } else {
            QVERIFY(trashed.isEmpty());
            QVERIFY(items(*form.filtre_rep2).isEmpty());
            QVERIFY(!existsNamed(window.namedOnA("renamed.jpg")));
        }
    }

    // Two commands deep: the last first, then the one before; then nothing is left to undo.
    void undoGoesSeveralCommandsDeep()
    {
        Window window({"a.jpg", "b.jpg"});
        TForm2 &form = *window.form;
        window.selectNamed({"a.jpg"});
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        window.selectNamed({"b.jpg"});
        QTest::keyClick(form.filtre_rep, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(window.undoItem(1).caption(), QStringLiteral("Undo Move of 1 file"));

        window.undoByKey();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(items(*form.filtre_rep), QStringList {"b.jpg"});
        QCOMPARE(window.undoItem(2).caption(), QStringLiteral("Undo Delete of 1 file"));
        window.undoItem(2).click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(items(*form.filtre_rep), QStringList({"a.jpg", "b.jpg"}));
        QCOMPARE(TrashEntries::readAll(window.namedOnA("a.jpg")), "photo a.jpg");
        QVERIFY(!window.undoItem(1).isEnabled());
    }

    // A file changed since the command, and a name taken since, are left as they are and named in
    // the error box; the other files of the command are undone.
    void changedFilesAreLeftAndNamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("copy rewritten since") << "rewritten";
        QTest::newRow("deleted name taken since") << "taken";
    }

    void changedFilesAreLeftAndNamed()
    {
        QFETCH(QString, change);
        const bool rewritten = change == QLatin1String("rewritten");
        Window window({"a.jpg", "b.jpg"});
        TForm2 &form = *window.form;
        window.selectNamed({"a.jpg", "b.jpg"});
        if (rewritten)
            QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        else
            QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        if (rewritten)
            writeNamed(window.namedOnB("a.jpg"), "edited since");
        else
            writeNamed(window.namedOnA("a.jpg"), "a new photo");

        const QStringList boxes = JobWait::errorBoxesOf(form, [&] { window.undoByKey(); });
        QCOMPARE(boxes.size(), 1);
        if (rewritten) {
            QVERIFY2(boxes.first().contains(
                         FileNames::decode(window.namedOnB("a.jpg")) + QStringLiteral(" a changé")),
                qPrintable(boxes.first()));
            QCOMPARE(TrashEntries::readAll(window.namedOnB("a.jpg")), "edited since");
            QVERIFY(!existsNamed(window.namedOnB("b.jpg")));
            QCOMPARE(TrashEntries::entries(homeTrash()).size(), 1);
        } else {
            QVERIFY2(boxes.first().contains(FileNames::decode(window.namedOnA("a.jpg")))
                    && boxes.first().contains(QStringLiteral("reste dans la corbeille")),
                qPrintable(boxes.first()));
            QCOMPARE(TrashEntries::readAll(window.namedOnA("a.jpg")), "a new photo");
            QCOMPARE(TrashEntries::readAll(window.namedOnA("b.jpg")), "photo b.jpg");
            const auto trashed = TrashEntries::entries(homeTrash());
            QCOMPARE(trashed.size(), 1);
            QCOMPARE(trashed.first().path, window.namedOnA("a.jpg"));
        }
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
        // What was left is no longer offered.
        QVERIFY(!window.undoItem(1).isEnabled());
    }

    // Makes the kernel drop the files it keeps in memory (not their data), as memory pressure does.
    static void forgetCachedFiles()
    {
        QFile caches(QStringLiteral("/proc/sys/vm/drop_caches"));
        QVERIFY2(caches.open(QIODevice::WriteOnly), "the kernel's caches can be dropped only as root");
        QCOMPARE(caches.write("2\n"), 2);
    }

    // On a card, whose Trash is its own: a copy onto it and a delete there, undone in turn, with
    // the inode numbers fusefat gives with use_ino and with its defaults.
    void undoOnACard_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("use_ino") << "use_ino";
        QTest::newRow("fusefat's own inode numbers") << "";
    }

    void undoOnACard()
    {
        QFETCH(QString, options);
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        CardPanes panes;
        if (!panes.open(options, {{QStringLiteral("a.jpg"), "photo a"}}))
            return;
        TForm2 &form = *panes.form;
        form.Warning->setChecked(false);
        select(*form.filtre_rep, {QStringLiteral("a.jpg")}, QStringLiteral("a.jpg"));
        QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        const QByteArray onCard = FileNames::encode(panes.onCard(QStringLiteral("a.jpg")));
        QCOMPARE(TrashEntries::readAll(onCard), "photo a");
        select(*form.filtre_rep2, {QStringLiteral("a.jpg")}, QStringLiteral("a.jpg"));
        QTest::keyClick(form.filtre_rep2, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        QVERIFY(!existsNamed(onCard));

        // Between the commands the kernel forgets the card's files, as it does under memory
        // pressure: FAT numbers them anew when they are read back in, so each undo must know
        // its file without its old inode number.
        forgetCachedFiles();
        QCOMPARE(JobWait::errorBoxesOf(
                     form, [&] { QTest::keyClick(form.filtre_rep2, Qt::Key_Z, Qt::ControlModifier); }),
            QStringList());
        QCOMPARE(TrashEntries::readAll(onCard), "photo a");
        QCOMPARE(items(*form.filtre_rep2), QStringList {"a.jpg"});
        forgetCachedFiles();
        QCOMPARE(JobWait::errorBoxesOf(
                     form, [&] { QTest::keyClick(form.filtre_rep2, Qt::Key_Z, Qt::ControlModifier); }),
            QStringList());
        QVERIFY(!existsNamed(onCard));
        const QByteArray cardTrash = volumeTrash(FileNames::encode(panes.card->root()));
        const auto trashed = TrashEntries::entries(cardTrash);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(trashed.first().path, QByteArray("a.jpg"));
        QCOMPARE(TrashEntries::readAll(FileNames::encode(panes.onDisk(QStringLiteral("a.jpg")))), "photo a");
    }

    // "Annuler" stops an undo between two files: each file is at its place or whole in the Trash,
    // and the next undo takes back the rest.
    void annulerStopsAnUndoAndTheRestStays()
    {
        QList<QByteArray> names;
        for (int i = 0; i < 3000; ++i)
            names << "p" + QByteArray::number(i).rightJustified(5, '0') + ".jpg";
        Window window(names);
        TForm2 &form = *window.form;
        form.filtre_rep->selectAll();
        form.effecer1Click();
        QVERIFY(JobWait::ended(form));
        QVERIFY(items(*form.filtre_rep).isEmpty());

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.jobs().setShowDelayMs(0);
        {
            PressAnnuler user;
            window.undoByKey();
            QVERIFY(JobWait::ended(form));
            QVERIFY(user.pressed);
        }
        const qsizetype back = items(*form.filtre_rep).size();
        QVERIFY2(back > 0 && back < names.size(), qPrintable(QString::number(back)));
        QCOMPARE(TrashEntries::entries(homeTrash()).size(), names.size() - back);
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
        QCOMPARE(
            window.undoItem(1).caption(), QStringLiteral("Undo Delete of %1 files").arg(names.size() - back));

        form.jobs().setShowDelayMs(60000);
        window.undoByKey();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(items(*form.filtre_rep).size(), names.size());
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
    }

    // An undo of a delete of 2,000 files killed at random moments: each file is at its place or in
    // the Trash with its info, never in the Trash without one.
    void killedUndoLeavesNoOrphan()
    {
        const quint32 seed = TestMain::killSeed();
        QRandomGenerator random(seed);
        const TrashKills::Photos photos(2000);
        for (int kill = 0; kill < 4; ++kill) {
            const QString where = QStringLiteral("kill %1, seed %2: ").arg(kill).arg(seed);
            TrashKills::killWhenBegun(photos, "delete-then-undo", "undoing\n", random, 300);
            if (QTest::currentTestFailed())
                return;

            QSet<QByteArray> trashed;
            TrashKills::trashedPhotos(photos, where, trashed);
            if (QTest::currentTestFailed())
                return;
            for (const QByteArray &name : photos.names) {
                const bool inPlace = existsNamed(photos.folder + '/' + name);
                QVERIFY2(inPlace != trashed.contains(name), qPrintable(where + QString::fromLatin1(name)));
                if (inPlace)
                    QCOMPARE(TrashEntries::readAll(photos.folder + '/' + name), name);
            }
            // Only a kill between a file's return and the removal of its info leaves an info, whose
            // file is back at its place; never a file in files/ without its info.
            for (const QByteArray &odd : TrashEntries::unpaired(photos.trash)) {
                const bool back = TrashKills::infoOfAPhotoInPlace(photos, odd);
                QVERIFY2(back, qPrintable(where + QString::fromLocal8Bit(odd)));
            }
            // What this kill left is older than any trashing in progress by the time the next child
            // deletes: that delete clears it first, as it would a minute later. Left in place, the
            // next delete of its file would take a numbered name beside it, and the info could be
            // seen alone while its file is in the Trash under that name.
            TrashKills::ageInfos(photos.trash);
        }
    }
};

namespace {

// The child that killedUndoLeavesNoOrphan starts: a window on the folder whose files it deletes to
// the Trash of the home it is given, then undoes that delete.
int deleteThenUndo()
{
    const QString folder = TrashKills::childFolder();
    if (folder.isEmpty())
        return 2;
    Drives table {{DriveInfo {folder, QStringLiteral("alpha"), DriveKind::Fixed}}};
    table.current().set(folder);
    TestWindow window;
    window.openOver(&table, TestWindow::Placing::Hidden, folder, folder);
    TForm2 &form = *window.form;
    form.Warning->setChecked(false);
    const QStringList all = items(window.list(1));
    if (!all.isEmpty()) {
        select(window.list(1), all, all.first());
        form.effecer1Click();
        if (!JobWait::ended(form, 120000))
            return 1;
    }
    std::printf("undoing\n");
    std::fflush(stdout);
    form.UndoClick();
    return JobWait::ended(form, 120000) ? 0 : 1;
}
const TestMain::Child deleteThenUndoChild("delete-then-undo", &deleteThenUndo);

} // namespace

BRINDLEWICK_TEST_MAIN(TestUndo)
#include "tst_undo.moc"
