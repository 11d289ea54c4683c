// The desktop's Trash through GIO, on real files: the home Trash under the suite's own
// XDG_DATA_HOME (never the user's), a FAT card's own Trash in a private mount namespace, and a
// RAM disk that has none.

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/Trash.h"
#include "tests/support/FatVolume.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TrashEntries.h"
#include "tests/support/TrashFiles.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

using namespace TrashFiles;

// Turns a refused move into a number a case can compare. A move that succeeds really puts the file
// in the Trash and gives 0, leaving `message` as it was, and an exception of another type passes
// through to fail the case.
int refusalCode(const QString &path, QString *message = nullptr)
{
    try {
        Trash::moveToTrash(path);
    } catch (const EInOutError &error) {
        if (message)
            *message = error.message();
        return error.errorCode();
    }
    return 0;
}

// True only when the tool started, ended by itself within 30 seconds and returned 0. A tool that
// stays in the foreground therefore counts as failed.
bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // The order matters: exit status and exit code mean something only once the process has
    // finished, and the code only after a normal exit.
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

// The cases count entries in absolute numbers, so each one relies on `cleanup` having emptied the
// home Trash after the case before it.
class TestTrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test run none of the cases, so neither a move nor the recursive
    // delete in `cleanup` can reach a Trash outside the temporary folder.
    void initTestCase()
    {
        // The suite's HOME and XDG_DATA_HOME are its own temporary folders (TestMain).
        QVERIFY(qgetenv("XDG_DATA_HOME").startsWith(QDir::tempPath().toLocal8Bit()));
        QVERIFY(qgetenv("HOME").startsWith(QDir::tempPath().toLocal8Bit()));
    }

    // QDir cannot name every entry a case leaves there (a Latin-1 name).
    void cleanup() { QVERIFY(removeTree(homeTrash())); }

    void namesComeBackExactly_data()
    {
        // The column holds bytes, not a QString, because a file name on Linux need not be valid
        // UTF-8 and one of the rows is not.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("accent, space, percent") << QByteArray("café 100%.jpg");
        // An info file percent-encodes its path, so the percent sign itself must be written as
        // %25: this name is stored as scan%2520old.jpg. Left unescaped, it would be read back as
        // "scan old.jpg".
        QTest::newRow("an escape that must stay") << QByteArray("scan%20old.jpg");
        QTest::newRow("Latin-1, not UTF-8") << QByteArray("caf\xe9.jpg");
        QTest::newRow("newline") << QByteArray("two\nlines.jpg");
    }

    void namesComeBackExactly()
    {
        QFETCH(QByteArray, name);
        TestDir dir;
        const QString path = dir.makeFileNamed(name, "the photo " + name);
        // The original name as raw bytes, which the later checks compare, since the file can no
        // longer be found at `path` after the move.
        const QByteArray bytes = FileNames::encode(path);
        QVERIFY(Trash::available(path));
        QCOMPARE(Trash::folderFor(path), FileNames::decode(homeTrash()));
        Trash::moveToTrash(path);
        QVERIFY(!existsNamed(bytes));

        const auto entries = TrashEntries::entries(homeTrash());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name, name);
        QCOMPARE(entries.first().path, bytes);
        // The info file holds one key per line, so a raw newline would cut the path short. It has
        // to be stored escaped, and `path` above is its decoded form.
        QVERIFY(!entries.first().rawPath.contains('\n'));
        QVERIFY(!entries.first().deletionDate.isEmpty());
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
        // Put back where its info says, as a file manager does: the same bytes under the same name.
        QCOMPARE(::rename((homeTrash() + "/files/" + name).constData(), entries.first().path.constData()), 0);
        QCOMPARE(TrashEntries::readAll(bytes), "the photo " + name);
    }

    // On Linux a rename asks for write permission on the folder, not on the file, so a read-only
    // file would go to the Trash unless the file itself is checked.
    void readOnlyFileStays()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("kept.jpg"), "kept");
        TestFiles::makeReadOnly(path);
        QString message;
        QCOMPARE(refusalCode(path, &message), EACCES);
        QCOMPARE(
            message, QStringLiteral("Ne peut mettre le fichier %1 à la corbeille : Accès refusé").arg(path));
        QVERIFY(existsNamed(FileNames::encode(path)));
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
    }

    void folderIsRefused()
    {
        TestDir dir;
        const QString folder = dir.makeDir(QStringLiteral("album"));
        QCOMPARE(refusalCode(folder), EISDIR);
        QVERIFY(QFileInfo::exists(folder));
    }

    void leftInfosGoAwayWhenOld()
    {
        // `cleanup` removes the whole Trash and no move has run in this case, so both folders have
        // to be made by hand.
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(homeTrash() + "/files")));
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(homeTrash() + "/info")));
        const QByteArray info = homeTrash() + "/info/";
        // A failed check inside this lambda returns from the lambda only: the case is marked as
        // failed but goes on to its next line.
        const auto write = [](const QByteArray &file, bool old) {
            QFile out(QString::fromLocal8Bit(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("[Trash Info]\nPath=/x\nDeletionDate=2026-01-01T00:00:00\n");
            // Closing comes before setting the time, because data still in the buffer would be
            // written afterwards and make the file young again.
            out.close();
            if (old) {
                // Two minutes back for both access and modification time, which is what separates
                // "old" from "young" here.
                const utimbuf times {::time(nullptr) - 120, ::time(nullptr) - 120};
                QCOMPARE(::utime(file.constData(), &times), 0);
            }
        };
        write(info + "orphan.jpg.trashinfo", true);
        // This name does not end in .trashinfo, so a search by that ending alone would miss it.
        write(info + "half.jpg.trashinfo.Ab12Cd", true);
        // An info is written before its file arrives, so a young one without a file may belong to
        // a move still under way and has to stay.
        write(info + "young.jpg.trashinfo", false);
        // As old as the orphan, but its file is in the Trash: age alone must not remove an info.
        write(info + "paired.jpg.trashinfo", true);
        write(homeTrash() + "/files/paired.jpg", true);

        TestDir dir;
        Trash::removeLeftInfos(dir.makeFile(QStringLiteral("any.jpg")));
        QCOMPARE(TrashEntries::namesIn(homeTrash() + "/info"),
            (QList<QByteArray> {"paired.jpg.trashinfo", "young.jpg.trashinfo"}));
        QCOMPARE(TrashEntries::namesIn(homeTrash() + "/files"), QList<QByteArray> {"paired.jpg"});
    }

    // A card's file goes to the card's own Trash, named relative to the card, so that the entry
    // still leads home when the card is mounted somewhere else.
    // Files of one name from several folders share the Trash under numbered names; each move says
    // where its file went, and restore puts that very file back and removes its info.
    void restoreTakesBackTheEntryItWasGiven()
    {
        TestDir dir;
        QList<QString> paths;
        QList<Trash::Entry> entries;
        // The three files share one name and differ only in content, so a mix-up between entries
        // shows in the bytes read back.
        for (const char *folder : {"one", "two", "three"}) {
            dir.makeDir(QLatin1String(folder));
            paths << dir.makeFile(
                QLatin1String(folder) + QStringLiteral("/IMG 1.JPG"), QByteArray("from ") + folder);
            entries << Trash::moveToTrash(paths.last());
            QVERIFY(!entries.last().isEmpty());
            QCOMPARE(
                TrashEntries::readAll(FileNames::encode(entries.last().file)), QByteArray("from ") + folder);
            QVERIFY(existsNamed(FileNames::encode(entries.last().info)));
        }
        QCOMPARE(TrashEntries::entries(homeTrash()).size(), 3);
        // The order differs from that of the moves, so taking the oldest or the newest entry of
        // that name would fail. The first round must bring back "from two" while the other two
        // files are still in the Trash.
        for (int i : {1, 0, 2}) {
            Trash::restore(entries.at(i), paths.at(i));
            QVERIFY(!existsNamed(FileNames::encode(entries.at(i).file)));
            QVERIFY(!existsNamed(FileNames::encode(entries.at(i).info)));
        }
        QCOMPARE(TrashEntries::readAll(FileNames::encode(paths.at(0))), QByteArray("from one"));
        QCOMPARE(TrashEntries::readAll(FileNames::encode(paths.at(1))), QByteArray("from two"));
        QCOMPARE(TrashEntries::readAll(FileNames::encode(paths.at(2))), QByteArray("from three"));
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/info").isEmpty());
    }

    // A name taken since the file went to the Trash is never replaced: the entry stays whole.
    void restoreNeverReplaces()
    {
        TestDir dir;
        const QString path = dir.makeFileNamed("café 100%.jpg", "the old photo");
        const Trash::Entry entry = Trash::moveToTrash(path);
        dir.makeFileNamed("café 100%.jpg", "a new photo");
        // Stays 0 if `restore` throws nothing, so the comparison with EEXIST below also catches a
        // silent success.
        int code = 0;
        try {
            Trash::restore(entry, path);
        } catch (const EInOutError &error) {
            code = error.errorCode();
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        QCOMPARE(code, EEXIST);
        QCOMPARE(TrashEntries::readAll(FileNames::encode(path)), QByteArray("a new photo"));
        const auto entries = TrashEntries::entries(homeTrash());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(TrashEntries::readAll(homeTrash() + "/files/" + entries.first().name),
            QByteArray("the old photo"));
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
    }

    void cardTrashSurvivesARemountElsewhere()
    {
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        TestDir dir;
        QByteArray elsewhere;
        {
            // The inner block ends the life of `card` before the same image is mounted a second
            // time.
            FatVolume card(dir.path());
            QVERIFY(card.isCreated());
            QVERIFY(card.addFile(QStringLiteral("DSC_1.JPG"), "first picture"));
            QVERIFY(card.addFile(QStringLiteral("DSC_2.JPG"), "second picture"));
            QString error;
            QVERIFY2(card.mount(&error), qPrintable(error));
            // A file of the card's Trash comes back from where its move said it went.
            const QString second = card.root() + QStringLiteral("/DSC_2.JPG");
            const Trash::Entry entry = Trash::moveToTrash(second);
            QVERIFY(!entry.isEmpty());
            Trash::restore(entry, second);
            QCOMPARE(TrashEntries::readAll(FileNames::encode(second)), QByteArray("second picture"));
            QVERIFY(!existsNamed(FileNames::encode(entry.info)));
            const QString photo = card.root() + QStringLiteral("/DSC_1.JPG");
            QVERIFY(Trash::available(photo));
            Trash::moveToTrash(photo);
            QVERIFY(!QFileInfo::exists(photo));
            const QByteArray own = volumeTrash(FileNames::encode(card.root()));
            QCOMPARE(Trash::folderFor(card.root()), FileNames::decode(own));
            const auto entries = TrashEntries::entries(own);
            // One entry, not two: restoring DSC_2.JPG took its entry out of the card's Trash.
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().path, QByteArray("DSC_1.JPG"));
            QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
        }
        // The same image, mounted at another folder.
        elsewhere = FileNames::encode(dir.makeDir(QStringLiteral("elsewhere")));
        const QString image = dir.path(QStringLiteral("card.img"));
        QVERIFY(runTool(QStringLiteral("fusefat"),
            {QStringLiteral("-o"), QStringLiteral("rw+,use_ino"), image, QString::fromLocal8Bit(elsewhere)}));
        // Runs on every way out, including a failed check. Declared after `dir`, it is destroyed
        // first, so the unmount is tried before the test folder goes.
        const auto unmount = qScopeGuard([&] {
            runTool(QStringLiteral("fusermount"), {QStringLiteral("-u"), QString::fromLocal8Bit(elsewhere)});
        });
        // Polls instead of checking once, since the mount may not answer yet when the tool
        // returns.
        QTRY_VERIFY(existsNamed(volumeTrash(elsewhere)));
        const QByteArray own = volumeTrash(elsewhere);
        const auto entries = TrashEntries::entries(own);
        QCOMPARE(entries.size(), 1);
        // The stored path is relative, so it is joined to the new mount point: `elsewhere` + "/" +
        // "DSC_1.JPG".
        QCOMPARE(::rename((own + "/files/" + entries.first().name).constData(),
                     (elsewhere + '/' + entries.first().path).constData()),
            0);
        QCOMPARE(TrashEntries::readAll(elsewhere + "/DSC_1.JPG"), QByteArray("first picture"));
    }

    void ramDiskHasNoTrash()
    {
        if (!PrivateMountRun::runsHere())
            return;
        TestDir dir;
        const QString folder = dir.makeDir(QStringLiteral("ram"));
        // Declared after `dir`, so it is destroyed before the folder it is mounted on.
        PrivateMountRun::RamDisk disk(folder);
        QVERIFY(disk.isMounted());
        const QString path = folder + QStringLiteral("/photo.jpg");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("photo");
        out.close();
        QVERIFY(!Trash::available(path));
        QString message;
        QCOMPARE(refusalCode(path, &message), ENOTSUP);
        // Only the start of the message is fixed here; the reason after the colon is left open.
        QVERIFY2(
            message.startsWith(QStringLiteral("Ne peut mettre le fichier %1 à la corbeille : ").arg(path)),
            qPrintable(message));
        QVERIFY(QFileInfo::exists(path));
        // The photo is alone in the folder, so the refused move left no Trash folder behind on the
        // RAM disk.
        QCOMPARE(TrashEntries::namesIn(FileNames::encode(folder)), QList<QByteArray> {"photo.jpg"});
    }
};

// Qt Test runs the private slots in the order they are declared. As the class has Q_OBJECT in a
// .cpp file, its generated moc code has to be included here.
BRINDLEWICK_TEST_MAIN(TestTrash)
#include "tst_trash.moc"
