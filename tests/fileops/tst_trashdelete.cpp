// Delete through the main window into the desktop's Trash, with the suite's own home Trash
// (never the user's): the Delete key, the menu item and the bin; Shift+Delete's question; a volume
// without a Trash; and a kill -9 in the middle of a large delete.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/JobRunner.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/FileNames.h"
#include "tests/support/FatVolume.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tests/support/TrashEntries.h"
#include "tests/support/TrashFiles.h"
#include "tests/support/TrashKills.h"

#include <QCheckBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace FileLists;
using namespace TrashFiles;

// Pane 1 on `folder` (drive A unless given) with `names`, each holding "photo <name>"; pane 2 on
// drive B.
struct Window : TestWindow {
    explicit Window(const QList<QByteArray> &names, const QString &folder = {})
    {
        const QString one = folder.isEmpty() ? drives.a : folder;
        for (const QByteArray &name : names)
            writeNamed(FileNames::encode(one) + '/' + name, "photo " + name);
        open(Placing::Hidden, one);
    }
};

} // namespace

class TestTrashDelete : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVERIFY(removeTree(homeTrash())); }

    // Each way into Delete puts the file in the home Trash under its own name and path, and the
    // list no longer shows it.
    void deleteGoesToTheHomeTrash_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("how");
        QTest::newRow("Delete key") << QByteArray("café 100%.jpg") << "key";
        QTest::newRow("Ctrl+Delete") << QByteArray("café 100%.jpg") << "ctrl key";
        QTest::newRow("menu item") << QByteArray("scan%20old.jpg") << "menu";
        QTest::newRow("bin") << QByteArray("café 100%.jpg") << "bin";
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.jpg") << "key";
        QTest::newRow("newline") << QByteArray("two\nlines.jpg") << "key";
    }

    void deleteGoesToTheHomeTrash()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, how);
        Window window({name, "other.jpg"});
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        window.selectNamed({name});
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        if (how == QLatin1String("key"))
            QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        else if (how == QLatin1String("ctrl key"))
            QTest::keyClick(form.filtre_rep, Qt::Key_Delete, Qt::ControlModifier);
        else if (how == QLatin1String("menu"))
            form.effecer1Click();
        else
            form.Image3DragDrop(form.filtre_rep);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(noBox->answered(), 0);

        QVERIFY(!existsNamed(window.namedInPane(1, name)));
        QCOMPARE(items(*form.filtre_rep), QStringList {QStringLiteral("other.jpg")});
        const auto entries = TrashEntries::entries(homeTrash());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().path, window.namedInPane(1, name));
        QCOMPARE(TrashEntries::readAll(homeTrash() + "/files/" + entries.first().name), "photo " + name);
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
    }

    // The warning asks before each file goes to the Trash; Annuler keeps it in its place.
    void warningAsksBeforeTheTrash()
    {
        Window window({"a.jpg", "b.jpg"});
        TForm2 &form = *window.form;
        form.Warning->setChecked(true);
        window.selectNamed({"a.jpg", "b.jpg"});
        const auto answers = ModalAnswerer::pressButtons({QStringLiteral("Annuler"), QStringLiteral("OK")});
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answers->seenTexts().size(), 2);
        QCOMPARE(answers->seenTexts().at(0),
            QStringLiteral("delete \n\n") + QString::fromUtf8(window.namedInPane(1, "a.jpg")) + " ?");
        QVERIFY(existsNamed(window.namedInPane(1, "a.jpg")));
        const auto entries = TrashEntries::entries(homeTrash());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().path, window.namedInPane(1, "b.jpg"));
    }

    // Shift+Delete deletes for good, and asks first whatever the warning box says.
    void shiftDeleteAsksThenDeletesForGood_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("answer");
        QTest::newRow("warning off, OK") << false << "OK";
        QTest::newRow("warning on, OK") << true << "OK";
        QTest::newRow("warning off, Annuler") << false << "Annuler";
    }

    void shiftDeleteAsksThenDeletesForGood()
    {
        QFETCH(bool, warning);
        QFETCH(QString, answer);
        Window window({"a.jpg", "b.jpg"});
        TForm2 &form = *window.form;
        form.Warning->setChecked(warning);
        window.selectNamed({"a.jpg"});
        const auto answers = ModalAnswerer::pressButton(answer, 2);
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answers->seenTexts(),
            QStringList {
                QStringLiteral("Supprimer définitivement \n\n%1 ?\n\nIl ne pourra pas être récupéré.")
                    .arg(QString::fromUtf8(window.namedInPane(1, "a.jpg")))});
        QCOMPARE(existsNamed(window.namedInPane(1, "a.jpg")), answer != QLatin1String("OK"));
        QVERIFY(existsNamed(window.namedInPane(1, "b.jpg")));
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
        QCOMPARE(items(*form.filtre_rep).size(), answer == QLatin1String("OK") ? 1 : 2);
    }

    // A file that another program took away since the list was read is passed over without a word:
    // no question of a volume without a Trash, no error.
    void fileGoneMeanwhileIsPassedOver()
    {
        Window window({"gone.jpg", "here.jpg"});
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        window.selectNamed({"gone.jpg", "here.jpg"});
        QCOMPARE(::unlink(window.namedInPane(1, "gone.jpg").constData()), 0);
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(noBox->answered(), 0);
        QCOMPARE(TrashEntries::namesIn(homeTrash() + "/files"), QList<QByteArray> {"here.jpg"});
        QVERIFY(items(*form.filtre_rep).isEmpty());
    }

    // A read-only file stays where it is, with either key, and nothing is said but the question.
    void readOnlyFileStays_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("questions");
        QTest::newRow("Delete") << Qt::KeyboardModifiers() << 0;
        QTest::newRow("Shift+Delete") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    }

    void readOnlyFileStays()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, questions);
        Window window({"locked.jpg"});
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        TestFiles::makeReadOnly(QString::fromUtf8(window.namedInPane(1, "locked.jpg")));
        window.selectNamed({"locked.jpg"});
        const auto boxes = ModalAnswerer::pressButton(QStringLiteral("OK"), 2);
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete, modifiers);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(boxes->answered(), questions);
        QVERIFY(existsNamed(window.namedInPane(1, "locked.jpg")));
        QCOMPARE(items(*form.filtre_rep), QStringList {QStringLiteral("locked.jpg")});
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
    }

    // A card's photo goes to the card's own Trash, named relative to the card, not to the home Trash.
    void cardPhotoGoesToTheCardsTrash()
    {
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        TestDir dir;
        FatVolume card(dir.path());
        QVERIFY(card.isCreated());
        QVERIFY(card.addFile(QStringLiteral("DSC_1.JPG"), "first picture"));
        QVERIFY(card.addFile(QStringLiteral("DSC_2.JPG"), "second picture"));
        QString error;
        QVERIFY2(card.mount(&error), qPrintable(error));
        Window window({}, card.root());
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        window.selectNamed({"DSC_1.JPG"});
        const auto noBox = ModalAnswerer::pressButton(QStringLiteral("OK"));
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(noBox->answered(), 0);
        QCOMPARE(items(*form.filtre_rep), QStringList {QStringLiteral("DSC_2.JPG")});
        const QByteArray own = volumeTrash(FileNames::encode(card.root()));
        const auto entries = TrashEntries::entries(own);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().path, QByteArray("DSC_1.JPG"));
        QCOMPARE(TrashEntries::readAll(own + "/files/DSC_1.JPG"), QByteArray("first picture"));
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
    }

    // On a RAM disk GIO keeps no Trash: the question says the file goes for good, with or without
    // the warning, and nothing is deleted unless the user agrees.
    void volumeWithoutTrashAsksForGood_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("answer");
        QTest::newRow("warning off, Annuler") << false << "Annuler";
        QTest::newRow("warning on, Annuler") << true << "Annuler";
        QTest::newRow("warning off, OK") << false << "OK";
    }

    void volumeWithoutTrashAsksForGood()
    {
        if (!PrivateMountRun::runsHere())
            return;
        QFETCH(bool, warning);
        QFETCH(QString, answer);
        TestDir dir;
        const QString ram = dir.makeDir(QStringLiteral("ram"));
        PrivateMountRun::RamDisk disk(ram);
        QVERIFY(disk.isMounted());
        Window window({"a.jpg", "b.jpg"}, ram);
        TForm2 &form = *window.form;
        form.Warning->setChecked(warning);
        window.selectNamed({"a.jpg", "b.jpg"});
        const auto answers = ModalAnswerer::pressButton(answer, 3);
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        const QString question = QStringLiteral(
            "Ce volume n'a pas de corbeille : supprimer définitivement \n\n%1 ?\n\nIl ne pourra pas "
            "être récupéré.");
        QCOMPARE(answers->seenTexts(),
            (QStringList {
                question.arg(ram + QStringLiteral("/a.jpg")), question.arg(ram + QStringLiteral("/b.jpg"))}));
        const QStringList left
            = answer == QLatin1String("OK") ? QStringList {} : QStringList {"a.jpg", "b.jpg"};
        QCOMPARE(TestFiles::filesIn(ram), left);
        QCOMPARE(items(*form.filtre_rep), left);
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
    }

    // A delete of 2,000 files killed at random moments: each file is at its place or in the Trash
    // with its info, and a later delete leaves no info of the killed one without its file.
    void killedDeleteLeavesNoOrphan()
    {
        const quint32 seed = TestMain::killSeed();
        QRandomGenerator random(seed);
        const TrashKills::Photos photos(2000);
        const auto check = [&](const QString &where, bool afterKill) {
            QSet<QByteArray> trashed;
            TrashKills::trashedPhotos(photos, where, trashed);
            if (QTest::currentTestFailed())
                return;
            for (const QByteArray &name : photos.names) {
                const bool inPlace = existsNamed(photos.folder + '/' + name);
                QVERIFY2(inPlace != trashed.contains(name), qPrintable(where + QString::fromLatin1(name)));
            }
            // Only a kill between an info and its file's move leaves an info alone, the file in its place.
            for (const QByteArray &odd : TrashEntries::unpaired(photos.trash)) {
                const bool inTheWindow = afterKill && TrashKills::infoOfAPhotoInPlace(photos, odd);
                QVERIFY2(inTheWindow, qPrintable(where + QString::fromLocal8Bit(odd)));
            }
        };
        for (int kill = 0; kill < 6; ++kill) {
            TrashKills::killWhenBegun(photos, "delete-all", "deleting\n", random, 1000);
            if (QTest::currentTestFailed())
                return;
            check(QStringLiteral("kill %1, seed %2: ").arg(kill).arg(seed), true);
            if (QTest::currentTestFailed())
                return;
            TrashKills::ageInfos(photos.trash);
        }
        TrashKills::runToEnd(photos, "delete-all");
        check(QStringLiteral("the last delete, seed %1: ").arg(seed), false);
        QCOMPARE(TrashEntries::entries(photos.trash).size(), photos.names.size());
        QVERIFY(TrashEntries::unpaired(photos.trash).isEmpty());
    }
};

namespace {

// The child that killedDeleteLeavesNoOrphan starts: a window on the folder whose files it
// deletes to the Trash of the home it is given, all at once.
int deleteAll()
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
    }
    std::printf("deleting\n");
    std::fflush(stdout);
    return JobWait::ended(form, 120000) ? 0 : 1;
}
const TestMain::Child deleteAllChild("delete-all", &deleteAll);

} // namespace

BRINDLEWICK_TEST_MAIN(TestTrashDelete)
#include "tst_trashdelete.moc"
