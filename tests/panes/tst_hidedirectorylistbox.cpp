// The pane's folder list on real folders, with the drive list replaced by two test folders.

#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using Glyph = TDirectoryListBox::Glyph;

namespace {

// Mode 0555: the folder can be listed and entered but has no write bit, which is what the list
// takes for read-only.
const QFileDevice::Permissions readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
// Mode 0755. The owner's write bit is what lets a folder's entries be deleted again after a test.
const QFileDevice::Permissions fullAccess = readAndEnter | QFileDevice::WriteOwner;

// One letter for each glyph keeps the expected lists short; None becomes "-", so an item without a
// glyph still shows up in a failed comparison.
QChar glyphLetter(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Open: return QLatin1Char('O');
    case Glyph::Closed: return QLatin1Char('C');
    case Glyph::Current: return QLatin1Char('N');
    case Glyph::Marked: return QLatin1Char('M');
    case Glyph::None: break;
    }
    return QLatin1Char('-');
}

} // namespace

class TestHideDirectoryListBox : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDir> m_dir;
    // The roots carry no trailing slash: onA() adds the separator itself, and the list shows this
    // same text as its first item.
    QString m_rootA;
    QString m_rootB;
    QStringList m_restore; // folders whose permissions the test took away
    // Lists are built on this object and move its current folder, so tests read current() to see
    // whether the list and the drives agree.
    std::unique_ptr<Drives> m_drives;

    // Drive A's folder `relative` ("" for its root).
    QString onA(const QString &relative) const
    {
        return relative.isEmpty() ? m_rootA : m_rootA + '/' + relative;
    }

    // The constructor is given no folder: the list starts on the current one, so that has to be
    // set before the list is made.
    std::unique_ptr<TExtDirectoryListBox> listOn(const QString &folder)
    {
        m_drives->current().set(folder);
        return std::make_unique<TExtDirectoryListBox>(*m_drives);
    }

    // A failed QVERIFY returns from this helper only, and the calling test goes on although it is
    // marked failed. The path is noted for cleanup() once the change has succeeded.
    void setPermissions(const QString &path, QFileDevice::Permissions permissions)
    {
        QVERIFY(QFile::setPermissions(path, permissions));
        m_restore << path;
    }

    // Each item as "text|glyph|indent", with drive A's root written as "A:".
    QStringList describe(const TExtDirectoryListBox &list) const
    {
        QStringList items;
        for (int i = 0; i < list.count(); ++i) {
            // The root's text is the path of a temporary folder and differs from run to run, so a
            // fixed mark replaces it. Drive B's root is not replaced.
            const QString text = list.itemText(i) == m_rootA ? QStringLiteral("A:") : list.itemText(i);
            items << QStringLiteral("%1|%2|%3")
                         .arg(text)
                         .arg(glyphLetter(list.itemGlyph(i)))
                         .arg(list.itemIndent(i));
        }
        return items;
    }

    // The subfolder items as "name|glyph", in name order.
    static QStringList subfolders(const TExtDirectoryListBox &list)
    {
        QStringList items;
        // Path items carry Open or Current, so Closed and Marked are enough to pick out the
        // subfolders.
        for (int i = 0; i < list.count(); ++i)
            if (list.itemGlyph(i) == Glyph::Closed || list.itemGlyph(i) == Glyph::Marked)
                items << list.itemText(i) + '|' + glyphLetter(list.itemGlyph(i));
        // This sort goes by character code, whatever order the list uses: ".both", ".secret",
        // "Photos", "ro". Expected values must be written in that order.
        items.sort();
        return items;
    }

    // Gives the first row with exactly this text, or -1, which tests also use to prove that an
    // item is absent.
    static int indexOf(const TExtDirectoryListBox &list, const QString &text)
    {
        for (int i = 0; i < list.count(); ++i)
            if (list.itemText(i) == text)
                return i;
        return -1;
    }

    // The folder Data on drive A with every kind of entry the marking rules tell apart.
    QString makeMixedFolder()
    {
        // Four subfolders cover the cases: plain, hidden by its leading dot, read-only, and both
        // at once. The files and the pipe are there to prove that entries other than folders never
        // become items.
        const QString data = m_dir->makeDir(QStringLiteral("driveA/Data"));
        m_dir->makeDir(QStringLiteral("driveA/Data/Photos"));
        m_dir->makeDir(QStringLiteral("driveA/Data/.secret"));
        setPermissions(m_dir->makeDir(QStringLiteral("driveA/Data/ro")), readAndEnter);
        setPermissions(m_dir->makeDir(QStringLiteral("driveA/Data/.both")), readAndEnter);
        m_dir->makeFile(QStringLiteral("driveA/Data/a.bmp"));
        m_dir->makeFile(QStringLiteral("driveA/Data/.h.bmp"));
        setPermissions(m_dir->makeFile(QStringLiteral("driveA/Data/ro.txt")), QFileDevice::ReadOwner);
        // On failure QCOMPARE does a bare return, which does not compile in a function returning a
        // QString; the lambda gives it a void function to return from.
        [&] { QCOMPARE(::mkfifo(QFile::encodeName(data + "/pipe").constData(), 0600), 0); }();
        return data;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so rows cannot
    // see each other's folders.
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        m_rootA = m_dir->makeDir(QStringLiteral("driveA"));
        m_rootB = m_dir->makeDir(QStringLiteral("driveB"));
        m_drives = std::make_unique<Drives>(QList<DriveInfo> {
            DriveInfo {m_rootA, {}, DriveKind::Fixed}, DriveInfo {m_rootB, {}, DriveKind::Removable}});
        m_drives->current().set(m_rootA);
    }

    // Runs after a failed test too. Permissions come back first, because a folder that cannot be
    // entered or written cannot be emptied; the drives go before the folders they name. Clearing
    // the list keeps the next test from touching paths that are gone.
    void cleanup()
    {
        for (const QString &path : std::as_const(m_restore))
            QFile::setPermissions(path, fullAccess);
        m_restore.clear();
        m_drives.reset();
        m_dir.reset();
    }

    // Paths are relative to drive A, with "" for its root. Indents start at 2 and grow by 4 a
    // level, with subfolders one level below the current folder: for "A/B" the root has 2, A 6, B
    // 10 and the subfolders 14. "b" stands before "Photos" because case is ignored; by character
    // code the capital would come first.
    void items_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("root") << "" << QStringList {"A:|N|2", "b|C|10", "Photos|C|10"}
                              << QStringList {"", "b", "Photos"};
        QTest::newRow("one level") << "A" << QStringList {"A:|O|2", "A|N|6", "b|C|10", "Photos|C|10"}
                                   << QStringList {"", "A", "A/b", "A/Photos"};
        QTest::newRow("deep") << "A/B" << QStringList {"A:|O|2", "A|O|6", "B|N|10", "b|C|14", "Photos|C|14"}
                              << QStringList {"", "A", "A/B", "A/B/b", "A/B/Photos"};
        QTest::newRow("deeper") << "A/B/C"
                                << QStringList {"A:|O|2", "A|O|6", "B|O|10", "C|N|14", "b|C|18",
                                       "Photos|C|18"}
                                << QStringList {"", "A", "A/B", "A/B/C", "A/B/C/b", "A/B/C/Photos"};
    }

    void items()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, paths);
        // For the root row this gives "driveA//Photos"; a doubled slash in a path counts as one.
        m_dir->makeDir(QStringLiteral("driveA/%1/Photos").arg(folder));
        m_dir->makeDir(QStringLiteral("driveA/%1/b").arg(folder));
        const auto list = listOn(onA(folder));
        QCOMPARE(list->directory(), onA(folder));
        QCOMPARE(describe(*list), expected);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->itemToPath(i), onA(paths[i]));
        // Rows just past either end give an empty path instead of failing.
        QCOMPARE(list->itemToPath(list->count()), QString());
        QCOMPARE(list->itemToPath(-1), QString());
    }

    void sortedByLocaleWithoutCase()
    {
        // A default-constructed QLocale is a copy of the current default. The guard puts it back
        // even when a QCOMPARE leaves the test early, so later tests do not sort by French rules.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        for (const char *name : {"gamma", "Zeta", "beta", "Alpha", "émile"})
            m_dir->makeDir(QStringLiteral("driveA/") + QString::fromUtf8(name));
        const auto list = listOn(m_rootA);
        QCOMPARE(subfolders(*list).size(), 5);
        QStringList order;
        // Row 0 is the root itself; the list stands on the root, so all rows after it are
        // subfolders.
        for (int i = 1; i < list->count(); ++i)
            order << list->itemText(i);
        // By character code "Alpha" and "Zeta" would come first and "émile" last. The expected
        // order needs both case ignored and the accent treated as a variant of "e".
        QCOMPARE(order, (QStringList {"Alpha", "beta", QString::fromUtf8("émile"), "gamma", "Zeta"}));
    }

    // folderType decides which subfolders are listed, tagFolderType which of those get the Marked
    // glyph. Both go by the folder's whole set of attributes: each one it has must be in the set.
    // A folder with no attributes, such as Photos, is listed always and marked never.
    void marking_data()
    {
        QTest::addColumn<TFileType>("folderType");
        QTest::addColumn<TFileType>("tagFolderType");
        QTest::addColumn<QStringList>("expected");
        const TFileType all {ftReadOnly, ftHidden, ftSystem, ftArchive};
        QTest::newRow("default") << all << all << QStringList {".both|M", ".secret|M", "Photos|C", "ro|M"};
        QTest::newRow("read-only and archive allowed")
            << TFileType {ftReadOnly, ftArchive} << all << QStringList {"Photos|C", "ro|M"};
        // .secret is only hidden and stays. .both is hidden and read-only, so allowing hidden
        // alone is not enough and it is left out, as is ro.
        QTest::newRow("hidden allowed")
            << TFileType {ftHidden} << all << QStringList {".secret|M", "Photos|C"};
        QTest::newRow("nothing allowed") << TFileType {} << all << QStringList {"Photos|C"};
        QTest::newRow("nothing marked")
            << all << TFileType {} << QStringList {".both|C", ".secret|C", "Photos|C", "ro|C"};
        // The same rule for marks: .both is hidden, but its read-only attribute is not in the set,
        // so it stays Closed. The next row adds read-only, and .both is marked.
        QTest::newRow("hidden marked")
            << all << TFileType {ftHidden} << QStringList {".both|C", ".secret|M", "Photos|C", "ro|C"};
        QTest::newRow("hidden and read-only marked")
            << all << TFileType {ftHidden, ftReadOnly}
            << QStringList {".both|M", ".secret|M", "Photos|C", "ro|M"};
        QTest::newRow("volume label and folder bits count for nothing") << TFileType {ftVolumeID, ftDirectory,
            ftNormal} << TFileType {ftVolumeID, ftDirectory} << QStringList {"Photos|C"};
    }

    void marking()
    {
        QFETCH(TFileType, folderType);
        QFETCH(TFileType, tagFolderType);
        QFETCH(QStringList, expected);
        const auto list = listOn(makeMixedFolder());
        list->setFolderType(folderType);
        list->setTagFolderType(tagFolderType);
        // The sets must come back as they were given, including bits that have no effect on the
        // items, as in the last row.
        QCOMPARE(list->FolderType(), folderType);
        QCOMPARE(list->TagFolderType(), tagFolderType);
        QCOMPARE(subfolders(*list), expected);
    }

    // A folder made behind the list's back serves as the probe: it can appear among the items only
    // after a rebuild.
    void settersRebuildOnlyWhenTheSetDiffers()
    {
        const auto list = listOn(makeMixedFolder());
        const TFileType all {ftReadOnly, ftHidden, ftSystem, ftArchive};
        QCOMPARE(list->FolderType(), all);
        QCOMPARE(list->TagFolderType(), all);
        // Without this look the first build would happen after New is made and would find it,
        // whether or not the setters rebuild.
        QVERIFY(indexOf(*list, "Photos") >= 0); // the items are built when first looked at
        m_dir->makeDir(QStringLiteral("driveA/Data/New"));
        list->setFolderType(all);
        list->setTagFolderType(all);
        QCOMPARE(indexOf(*list, "New"), -1);
        // Leaving out hidden drops .secret and .both, and the rebuild that this takes picks up
        // New.
        list->setFolderType({ftReadOnly, ftArchive});
        QCOMPARE(subfolders(*list), (QStringList {"New|C", "Photos|C", "ro|M"}));
        list->setTagFolderType({});
        QCOMPARE(subfolders(*list), (QStringList {"New|C", "Photos|C", "ro|C"}));
    }

    void setDirectory()
    {
        // Two names that differ only in case need a file system that tells case apart, which the
        // checks further down rely on.
        const QString data = m_dir->makeDir(QStringLiteral("driveA/Data"));
        const QString upper = m_dir->makeDir(QStringLiteral("driveA/DATA"));
        m_dir->makeDir(QStringLiteral("driveA/Data/Photos"));
        const auto list = listOn(m_rootA);
        int changes = 0;
        // The event must come after the move: by then the shared current folder and the list
        // already agree. A failure in here leaves only the lambda, but still fails the test.
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] {
            ++changes;
            QCOMPARE(m_drives->current().get(), list->directory());
        });
        list->setDirectory(data);
        QCOMPARE(changes, 1);
        QCOMPARE(list->directory(), data);
        QCOMPARE(m_drives->current().get(), data);
        QCOMPARE(describe(*list), (QStringList {"A:|O|2", "Data|N|6", "Photos|C|10"}));

        // The same folder again, however written, changes nothing.
        list->setDirectory(data);
        list->setDirectory(data + '/');
        list->setDirectory(data + "/Photos/..");
        // An empty name is no request to move, and it must not lead to the root or raise an error.
        list->setDirectory(QString());
        QCOMPARE(changes, 1);

        // This volume keeps case and compares it: another case is another folder.
        QVERIFY(list->preservesCase());
        QVERIFY(list->caseSensitive());
        list->setDirectory(upper);
        QCOMPARE(changes, 2);
        QCOMPARE(list->directory(), upper);

        // A relative name goes from the process's current folder.
        list->setDirectory(QStringLiteral("../Data/Photos"));
        QCOMPARE(list->directory(), data + "/Photos");
        QCOMPARE(changes, 3);
    }

    // The move crosses to another drive and goes below its root. Stopping at the root of B on the
    // way would show as a second event.
    void setDirectoryToAnotherDriveBuildsOnce()
    {
        const QString x = m_dir->makeDir(QStringLiteral("driveB/X"));
        const auto list = listOn(m_rootA);
        int changes = 0;
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] { ++changes; });
        list->setDirectory(x);
        QCOMPARE(changes, 1);
        QCOMPARE(list->directory(), x);
        QCOMPARE(list->itemText(0), m_rootB);
        // The first item is left out because describe() shortens only drive A's root; B's was
        // compared in full just above.
        QCOMPARE(describe(*list).mid(1), (QStringList {"X|N|6"}));
    }

    // The file list follows first, so the change event sees both on the new folder.
    void linkedFileListFollows()
    {
        const QString data = m_dir->makeDir(QStringLiteral("driveA/Data"));
        m_dir->makeFile(QStringLiteral("driveA/Data/a.bmp"));
        const QString x = m_dir->makeDir(QStringLiteral("driveB/X"));
        const auto list = listOn(m_rootA);
        TFileListBox files(*m_drives);
        list->setFileList(&files);
        QStringList seen;
        // Records what the file list holds at the moment of each event. Data has one file; B's
        // root holds only the folder X, and folders do not count, so it gives 0.
        connect(list.get(), &TDirectoryListBox::folderChanged, this,
            [&] { seen << files.directory() + ' ' + QString::number(files.count()); });
        list->setDirectory(data);
        list->driveChanged(m_rootB);
        list->setDirectory(x);
        QCOMPARE(seen, (QStringList {data + " 1", m_rootB + " 0", x + " 0"}));
    }

    void driveChanged()
    {
        const QString x = m_dir->makeDir(QStringLiteral("driveB/X"));
        const QString data = m_dir->makeDir(QStringLiteral("driveA/Data"));
        const auto list = listOn(data);
        int changes = 0;
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] { ++changes; });
        // Choosing the drive the list is already on must not throw it back to the root.
        list->driveChanged(m_rootA);
        QCOMPARE(changes, 0);
        QCOMPARE(list->directory(), data);

        list->driveChanged(m_rootB);
        QCOMPARE(changes, 1);
        QCOMPARE(list->directory(), m_rootB);
        QCOMPARE(list->itemGlyph(0), Glyph::Current);
        QCOMPARE(m_drives->current().get(), m_rootB);

        // Each drive returns to the folder it was left on.
        list->setDirectory(x);
        list->driveChanged(m_rootA);
        QCOMPARE(list->directory(), data);
        list->driveChanged(m_rootB);
        QCOMPARE(list->directory(), x);
        // The four are B's root, X, back to Data, and back to X; the call for drive A at the start
        // added none.
        QCOMPARE(changes, 4);
    }

    void driveNotReady()
    {
        // Only the path is formed and the folder is never made, which plays the part of a drive
        // without a disc.
        const QString gone = m_dir->path(QStringLiteral("driveC"));
        m_drives->setList(
            {DriveInfo {m_rootA, {}, DriveKind::Fixed}, DriveInfo {gone, {}, DriveKind::CDRom}});
        m_dir->makeDir(QStringLiteral("driveA/Photos"));
        const auto list = listOn(m_rootA);
        const QStringList before = describe(*list);
        int changes = 0;
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] { ++changes; });
        // Both ways of reaching the drive must throw, and must do so before anything in the list
        // or its events has changed.
        QVERIFY_THROWS_EXCEPTION(EInOutError, list->driveChanged(gone));
        QVERIFY_THROWS_EXCEPTION(EInOutError, list->setDirectory(gone));
        QCOMPARE(list->directory(), m_rootA);
        QCOMPARE(describe(*list), before);
        QCOMPARE(changes, 0);
    }

    // The drive changes on the way, the folder then fails: the list stays where it was.
    void missingFolderOnAnotherDrive()
    {
        const QString data = m_dir->makeDir(QStringLiteral("driveA/Data"));
        const auto list = listOn(data);
        const QStringList before = describe(*list);
        // Drive B's root exists, so the change of drive alone would succeed and the error comes
        // from the folder below it.
        QVERIFY_THROWS_EXCEPTION(EInOutError, list->setDirectory(m_rootB + "/missing"));
        QCOMPARE(list->directory(), data);
        QCOMPARE(m_drives->current().get(), data);
        QCOMPARE(describe(*list), before);
    }

    // For "A/B" the rows are the root, A, B and sub, so the current folder is row 2. At the root
    // they are the root and sub, and row 1 is the first subfolder.
    void windowCreationSelects_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("selected");
        QTest::newRow("below the root: the current folder") << "A/B" << 2;
        QTest::newRow("at the root: the first subfolder") << "" << 1;
    }

    void windowCreationSelects()
    {
        QFETCH(QString, folder);
        QFETCH(int, selected);
        m_dir->makeDir(QStringLiteral("driveA/%1/sub").arg(folder));
        const auto list = listOn(onA(folder));
        // Nothing is selected until the list has a window; the first selection comes with showing
        // it.
        QCOMPARE(list->currentRow(), -1);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QCOMPARE(list->currentRow(), selected);
        // Later builds select the current folder's own item.
        list->setDirectory(onA(folder) + "/sub");
        // This holds for the root row as well, where the first selection was a subfolder and not
        // the current folder.
        QCOMPARE(list->itemGlyph(list->currentRow()), Glyph::Current);
    }

    // The list starts on A/B, and expected is the folder it should end on, relative to drive A. A
    // marked subfolder must open just like a plain one.
    void open_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("byDoubleClick");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root item, double click") << "A:" << true << "";
        QTest::newRow("path item, double click") << "A" << true << "A";
        QTest::newRow("path item, Enter") << "A" << false << "A";
        QTest::newRow("root item, Enter") << "A:" << false << "";
        QTest::newRow("marked subfolder, double click") << ".secret" << true << "A/B/.secret";
        QTest::newRow("marked subfolder, Enter") << ".secret" << false << "A/B/.secret";
        QTest::newRow("plain subfolder, double click") << "Photos" << true << "A/B/Photos";
        QTest::newRow("plain subfolder, Enter") << "Photos" << false << "A/B/Photos";
        QTest::newRow("current folder, Enter") << "B" << false << "A/B";
    }

    void open()
    {
        QFETCH(QString, item);
        QFETCH(bool, byDoubleClick);
        QFETCH(QString, expected);
        m_dir->makeDir(QStringLiteral("driveA/A/B/Photos"));
        m_dir->makeDir(QStringLiteral("driveA/A/B/.secret"));
        const auto list = listOn(onA("A/B"));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // "A:" stands for the root's real text here as it does in describe(), since data rows
        // cannot know the temporary path.
        const int row = indexOf(*list, item == "A:" ? m_rootA : item);
        QVERIFY(row >= 0);
        int changes = 0;
        QString seenByDoubleClick;
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] { ++changes; });
        // Notes the folder at the time of the double-click event. It must still be A/B, so the
        // event comes before the clicked folder is opened.
        connect(list.get(), &TDirectoryListBox::folderDoubleClicked, this,
            [&] { seenByDoubleClick = list->directory(); });
        if (byDoubleClick) {
            const QPoint centre = list->visualItemRect(list->item(row)).center();
            // Item views take mouse events on their viewport, while key presses go to the list
            // itself.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
            QCOMPARE(seenByDoubleClick, onA("A/B"));
        } else {
            list->setCurrentRow(row);
            QTest::keyClick(list.get(), Qt::Key_Return);
        }
        QCOMPARE(list->directory(), onA(expected));
        // Opening the folder the list is already on is no change, so the row with item B expects
        // no event.
        QCOMPARE(changes, expected == "A/B" ? 0 : 1);
    }

    void clickEvent()
    {
        m_dir->makeDir(QStringLiteral("driveA/A/one"));
        m_dir->makeDir(QStringLiteral("driveA/A/two"));
        const auto list = listOn(onA("A"));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        int clicks = 0;
        connect(list.get(), &TDirectoryListBox::folderClicked, this, [&] { ++clicks; });
        // The rows are the root, A, one and two, so row 2 is "one" and one press of Down reaches
        // the last row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QCOMPARE(clicks, 1);
        QCOMPARE(list->currentRow(), 2);
        // Moving the selection by key counts as a click too, but only when the row really changes.
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(clicks, 2);
        QTest::keyClick(list.get(), Qt::Key_Down); // already on the last item
        QCOMPARE(clicks, 2);
        // Clicks only select; opening a folder takes a double click or Enter.
        QCOMPARE(list->directory(), onA("A"));
    }

    void vanishedFolder()
    {
        const QString gone = m_dir->makeDir(QStringLiteral("driveA/Gone"));
        m_dir->makeDir(QStringLiteral("driveA/Kept"));
        const auto list = listOn(m_rootA);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // This builds the items while Gone still exists. Its row therefore stays after the removal
        // and can still be opened.
        const QStringList before = describe(*list);
        int changes = 0;
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] { ++changes; });
        QVERIFY(QDir(gone).removeRecursively());
        const int row = indexOf(*list, "Gone");
        QVERIFY_THROWS_EXCEPTION(EInOutError, list->setDirectory(list->itemToPath(row)));
        QCOMPARE(list->directory(), m_rootA);
        QCOMPARE(m_drives->current().get(), m_rootA);
        QCOMPARE(describe(*list), before);

        // Opened by the user, the error reaches the error box and nothing changes.
        std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::pressButton(QStringLiteral("OK")));
        QTest::mouseDClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QTRY_COMPARE(answerer->answered(), 1);
        // The message must name the folder that failed, not just say that something did.
        QVERIFY(answerer->seenTexts().value(0).contains(gone));
        QCOMPARE(list->directory(), m_rootA);
        QCOMPARE(describe(*list), before);
        QCOMPARE(changes, 0);
    }

    // Root enters every folder; the cases run once more as nobody.
    void permissionRefused()
    {
        if (NobodyRun::isRoot()) {
            NobodyRun::verifyAsNobody({QStringLiteral("permissionRefused")});
            return;
        }
        const QString locked = m_dir->makeDir(QStringLiteral("driveA/locked"));
        const QString unreadable = m_dir->makeDir(QStringLiteral("driveA/unreadable"));
        // The two refusals differ. Locked has no permission bits and cannot be entered. Unreadable
        // can be entered but not listed, so a check that only tries to enter it would let it
        // through.
        setPermissions(locked, {});
        setPermissions(unreadable, QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        const auto list = listOn(m_rootA);
        const QStringList before = describe(*list);
        int changes = 0;
        connect(list.get(), &TDirectoryListBox::folderChanged, this, [&] { ++changes; });
        QVERIFY_THROWS_EXCEPTION(EInOutError, list->setDirectory(locked));
        QVERIFY_THROWS_EXCEPTION(EInOutError, list->setDirectory(unreadable));
        QCOMPARE(list->directory(), m_rootA);
        QCOMPARE(m_drives->current().get(), m_rootA);
        QCOMPARE(describe(*list), before);
        QCOMPARE(changes, 0);
    }

    // These names break code that trims or joins spaces, quotes for a shell, reads a dash as an
    // option or takes a backslash for a separator. The 200 characters stay below the usual limit
    // of 255 bytes for one name.
    void awkwardNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << " two  spaces ";
        QTest::newRow("quotes") << "it's \"quoted\"";
        QTest::newRow("leading dash") << "-rf";
        QTest::newRow("200 characters") << QString(200, QLatin1Char('n'));
        QTest::newRow("accents") << QString::fromUtf8("Été à l'île");
        QTest::newRow("backslash") << "a\\b";
    }

    void awkwardNames()
    {
        QFETCH(QString, name);
        const QString data = m_dir->makeDir(QStringLiteral("driveA/Data"));
        const QString folder = m_dir->makeDir(QStringLiteral("driveA/Data/") + name);
        const auto list = listOn(data);
        const int row = indexOf(*list, name);
        QVERIFY(row >= 0);
        QCOMPARE(list->itemGlyph(row), Glyph::Closed);
        // The path must lead back to the very folder made on disk, so the name has to pass through
        // the item unchanged.
        QCOMPARE(list->itemToPath(row), folder);
        list->setDirectory(list->itemToPath(row));
        QCOMPARE(list->directory(), folder);
        QCOMPARE(describe(*list), (QStringList {"A:|O|2", "Data|O|6", name + "|N|10"}));
        QCOMPARE(list->itemToPath(1), data);
        // Row 2 is the opened folder, after the root and Data. What is shown must be the full name
        // too, even at 200 characters.
        QCOMPARE(list->shownText(2), name);
    }
};

BRINDLEWICK_TEST_MAIN(TestHideDirectoryListBox)
#include "tst_hidedirectorylistbox.moc"
