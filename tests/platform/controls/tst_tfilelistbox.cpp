// The file list: what a re-read lists and in which order, the selection and
// focus mark rules, the events and their order, and failures of folder changes.

#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the rows through count() and item() in list order, so comparing the result checks the sort
// order as well as the names.
QStringList itemsOf(const TFileListBox &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i));
    return items;
}

// Asks selected() row by row and ignores the focus mark, so a focused but unselected row adds
// nothing to the count.
int selectedCount(const TFileListBox &list)
{
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        n += list.selected(i) ? 1 : 0;
    return n;
}

} // namespace

// The list reads its folder when it is constructed, so init() leaves m_list empty and the tests
// build it themselves once the files they need are on disk. Files made later show up only after a
// re-read. Events reach m_events only from the point where a test calls record().
class TestTFileListBox : public QObject {
    Q_OBJECT

private:
    // The three owners are declared in the order they depend on each other: the list works on the
    // Drives object, and both work on folders below m_dir. Destruction runs in reverse, the same
    // order cleanup() uses.
    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<Drives> m_drives;
    std::unique_ptr<TFileListBox> m_list;
    // Path of the "pics" folder as makeDir() returned it; expected file names are built from it
    // with a "/" between.
    QString m_folder;
    QStringList m_events;

    // Puts the files into "pics", which init() has already made. The one-byte content does not
    // matter to the list, only the names do.
    void makeFiles(const QStringList &names)
    {
        for (const QString &name : names)
            m_dir->makeFile(QStringLiteral("pics/") + name, "x");
    }

    // Connects to the list m_list holds at this moment, so it must follow the construction, and
    // its place in a test decides which events count: setup done before the call leaves no trace.
    // A second call on the same list would record its events twice.
    void record()
    {
        connect(m_list.get(), &TFileListBox::listChanged, this,
            [this] { m_events.append(QStringLiteral("change")); });
        connect(m_list.get(), &TFileListBox::listClicked, this,
            [this] { m_events.append(QStringLiteral("click")); });
    }

    // Needed before mouse and key input is simulated. A failing QVERIFY returns only from this
    // helper: the test is marked as failed, but the calling function runs on.
    void showList()
    {
        m_list->resize(200, 300);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    }

    // visualRect() answers in viewport coordinates, which is why the simulated mouse events go to
    // viewport() and not to the list widget.
    QPoint rowCentre(int row) const { return m_list->visualRect(m_list->model()->index(row, 0)).center(); }

private Q_SLOTS:
    // Qt Test runs this before each test function and, for those with data, before each row, so
    // folders, drives and recorded events start fresh.
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        m_folder = m_dir->makeDir(QStringLiteral("pics"));
        m_drives = std::make_unique<Drives>();
        // The list takes its starting folder from here, so this must be set before a test
        // constructs one.
        m_drives->current().set(m_folder);
        m_events.clear();
    }

    // Runs after failed tests too. The list goes first because it uses the Drives object; the
    // folder tree goes last, when nothing works on it any more.
    void cleanup()
    {
        m_list.reset();
        m_drives.reset();
        m_dir.reset();
    }

    // Upper-case patterns match names in any case: "a.JPG" and "b.gif" get in, "notes.txt" matches
    // no pattern. A fresh list has no focus mark, so the index is -1 and the file name is empty.
    void startsOnTheCurrentFolderWithThePictureMask()
    {
        makeFiles({"b.gif", "a.JPG", "notes.txt"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        QCOMPARE(m_list->directory(), m_folder);
        QCOMPARE(m_list->mask(),
            QStringLiteral(
                "*.BMP;*.JPG;*.ICO;*.JPEG;*.GIF;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF;*.TIF;*.TIFF;*.JXL"));
        QCOMPARE(itemsOf(*m_list), (QStringList {"a.JPG", "b.gif"}));
        QCOMPARE(m_list->itemIndex(), -1);
        QCOMPARE(m_list->fileName(), QString());
    }

    // The folder and the pipe carry names that the mask accepts, so only their kind can keep them
    // out. The link to a regular file is listed like a file, and "other.txt" falls to the mask.
    void listsFilesOnlyWithHiddenAndReadOnly()
    {
        makeFiles({"plain.bmp", ".hidden.gif", "locked.ico", "other.txt"});
        // Leaves only the owner's read permission, which makes the file read-only.
        QVERIFY(QFile::setPermissions(m_dir->path("pics/locked.ico"), QFileDevice::ReadOwner));
        m_dir->makeDir(QStringLiteral("pics/folder.jpg"));
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir->path("pics/pipe.jpg")).constData(), 0644), 0);
        QVERIFY(QFile::link(m_dir->path("pics/plain.bmp"), m_dir->path("pics/link.bmp")));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        QCOMPARE(itemsOf(*m_list), (QStringList {".hidden.gif", "link.bmp", "locked.ico", "plain.bmp"}));
    }

    void maskChoosesTheNames_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("JPG only") << "*.JPG" << QStringList {"a.jpg", "c.JPG"};
        QTest::newRow("pictures") << TFileListBox::defaultMask()
                                  << QStringList {
                                         "a.jpg", "b.jpeg", "c.JPG", "d.Bmp", "e.gif", "f.ico", "g.png"};
        // "*.*" takes in README although it has no dot, so it means all files here and not only
        // names with an extension.
        QTest::newRow("star dot star")
            << "*.*"
            << QStringList {"a.jpg", "b.jpeg", "c.JPG", "d.Bmp", "e.gif", "f.ico", "g.png", "README"};
        // Patterns are separated by semicolons, and a name needs to match just one of them.
        QTest::newRow("list") << "*.png;*.ICO" << QStringList {"f.ico", "g.png"};
        // Even a mask that matches nothing counts as a re-read: the list ends up empty, yet one
        // change event is expected.
        QTest::newRow("none") << "*.tif" << QStringList {};
    }

    // A mask that differs from the current one causes exactly one re-read and so one "change". The
    // row using the default mask sets what is already in force and expects none.
    void maskChoosesTheNames()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        makeFiles({"a.jpg", "b.jpeg", "c.JPG", "d.Bmp", "e.gif", "f.ico", "g.png", "README"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        record();
        m_list->setMask(mask);
        QCOMPARE(itemsOf(*m_list), expected);
        // The picture mask is the list's own from the start: no re-read.
        QCOMPARE(m_events.size(), mask == TFileListBox::defaultMask() ? 0 : 1);
    }

    // Names with spaces, quotes, a leading dash, wildcard characters, 200 characters in all (196
    // plus ".jpg") and non-ASCII letters must come through unaltered. "*star?.jpg" shows that
    // wildcards in a file name are plain characters; only those in the mask are patterns.
    void awkwardNamesAreListed()
    {
        const QStringList names {"with space.jpg", "it's \"quoted\".jpg", "-rf.jpg", "*star?.jpg",
            QString(196, QLatin1Char('n')) + ".jpg", QString::fromUtf8("Été.JPG")};
        makeFiles(names);
        m_list = std::make_unique<TFileListBox>(*m_drives);
        // The names are all different, so an equal count plus finding each one proves that nothing
        // else is listed. The order is left open here.
        QCOMPARE(m_list->count(), names.size());
        for (const QString &name : names)
            QVERIFY2(itemsOf(*m_list).contains(name), qPrintable(name));
        // Looks the row up by name because its place in the sort order is not fixed by this test;
        // both the mark and the selection are needed before fileName() answers.
        m_list->setItemIndex(itemsOf(*m_list).indexOf(names.at(1)));
        m_list->setSelected(m_list->itemIndex(), true);
        QCOMPARE(m_list->fileName(), m_folder + QLatin1Char('/') + names.at(1));
    }

    // Case is ignored, so "b.jpg" comes before "B1.gif" only because "." sorts before "1". A sort
    // by character code would give A.jpg, B1.gif, a2.jpg, b.jpg, c.JPG instead.
    void sortsWithoutRegardToCase()
    {
        makeFiles({"b.jpg", "A.jpg", "c.JPG", "a2.jpg", "B1.gif"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        QCOMPARE(itemsOf(*m_list), (QStringList {"A.jpg", "a2.jpg", "b.jpg", "B1.gif", "c.JPG"}));
    }

    // The focus mark and the selection are separate: setItemIndex() selects nothing and
    // setSelected() does not move the mark. fileName() answers only when the marked row is itself
    // selected, here row 1, and is empty in the other combinations tried.
    void fileNameFollowsFocusAndSelection()
    {
        makeFiles({"a.jpg", "b.jpg", "c.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        m_list->setItemIndex(1);
        QCOMPARE(m_list->itemIndex(), 1);
        QCOMPARE(m_list->fileName(), QString()); // focus on an unselected item
        m_list->setSelected(0, true);
        QCOMPARE(m_list->fileName(), QString()); // another item selected: still empty
        m_list->setSelected(1, true);
        QCOMPARE(m_list->fileName(), m_folder + QStringLiteral("/b.jpg"));
        m_list->setSelected(1, false);
        QCOMPARE(m_list->fileName(), QString());
        m_list->setItemIndex(-1);
        QCOMPARE(m_list->itemIndex(), -1);
        m_list->setItemIndex(3); // no such item: the mark stays away
        QCOMPARE(m_list->itemIndex(), -1);
        // Row 3 is one past the end of a list of three. Asking about it is allowed and gives "not
        // selected" and an empty name.
        QVERIFY(!m_list->selected(3));
        QCOMPARE(m_list->item(3), QString());
    }

    // The root already ends in "/", so the file name must be joined without a second one: "/name",
    // not "//name". The mask "*" lets in whatever files the machine happens to have there.
    void fileNameAtTheRoot()
    {
        m_list = std::make_unique<TFileListBox>(*m_drives);
        m_list->setMask(QStringLiteral("*"));
        m_list->setDirectory(QStringLiteral("/"));
        QCOMPARE(m_list->directory(), QStringLiteral("/"));
        if (m_list->count() == 0)
            QSKIP("the root folder holds no file here");
        m_list->setItemIndex(0);
        m_list->setSelected(0, true);
        QCOMPARE(m_list->fileName(), QLatin1Char('/') + m_list->item(0));
    }

    void selectAllSelectsEveryItem()
    {
        makeFiles({"a.jpg", "b.jpg", "c.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        record();
        m_list->selectAll();
        QCOMPARE(selectedCount(*m_list), 3);
        QCOMPARE(m_events, QStringList {}); // the program's selection runs no event
    }

    // Rows picked one by one, a range over them, and rows taken off again: each selected row once,
    // in list order, as selected() tells them.
    void selectedRowsFollowTheSelection_data()
    {
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<bool>("rangeOverPicked");
        QTest::addColumn<QList<int>>("unpicked");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << QList<int> {} << false << QList<int> {} << QList<int> {};
        QTest::newRow("one by one, out of order")
            << QList<int> {4, 0, 2} << false << QList<int> {} << QList<int> {0, 2, 4};
        QTest::newRow("a range over single rows")
            << QList<int> {1, 3} << true << QList<int> {} << QList<int> {1, 2, 3};
        QTest::newRow("taken off inside a range")
            << QList<int> {0, 4} << true << QList<int> {2} << QList<int> {0, 1, 3, 4};
    }

    // Checks selectedRows() twice, against the rows the data gives and against selected() asked
    // row by row, so the two ways of reading the selection cannot drift apart.
    void selectedRowsFollowTheSelection()
    {
        QFETCH(QList<int>, picked);
        QFETCH(bool, rangeOverPicked);
        QFETCH(QList<int>, unpicked);
        QFETCH(QList<int>, expected);
        makeFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        for (int row : picked)
            m_list->setSelected(row, true);
        // minmax_element() on an empty list returns end iterators that must not be dereferenced,
        // so a data row may set this flag only when it also picks rows.
        if (rangeOverPicked) {
            const auto [low, high] = std::minmax_element(picked.begin(), picked.end());
            // Goes to the selection model because setSelected() handles one row at a time. Select
            // adds to what is there without toggling: with 1 and 3 picked, the range 1 to 3
            // overlaps both, and each row must still be reported once.
            m_list->selectionModel()->select(
                QItemSelection(m_list->model()->index(*low, 0), m_list->model()->index(*high, 0)),
                QItemSelectionModel::Select);
        }
        // Taking row 2 out of the range 0 to 4 leaves two separate pieces, which must be joined in
        // list order as 0, 1, 3, 4.
        for (int row : unpicked)
            m_list->setSelected(row, false);
        QCOMPARE(m_list->selectedRows(), expected);
        QList<int> asSelectedTells;
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->selected(row))
                asSelectedTells << row;
        QCOMPARE(m_list->selectedRows(), asSelectedTells);
    }

    // A re-read drops both the selection and the focus mark, yet reports this as one "change" and
    // no "click". The new file c.jpg is on disk before update() but is listed only by it.
    void rereadClearsSelectionAndRunsChangeOnce()
    {
        makeFiles({"a.jpg", "b.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        m_list->selectAll();
        m_list->setItemIndex(1);
        m_dir->makeFile(QStringLiteral("pics/c.jpg"));
        record();
        m_list->update();
        QCOMPARE(m_events, QStringList {"change"});
        QCOMPARE(itemsOf(*m_list), (QStringList {"a.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(selectedCount(*m_list), 0);
        QCOMPARE(m_list->itemIndex(), -1);
    }

    // The current folder is shared with other code, which may move it. Setting it back to m_folder
    // plays that part, and update() must return it to the list's own folder.
    void rereadMovesTheCurrentFolder()
    {
        const QString other = m_dir->makeDir(QStringLiteral("other"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        m_list->setDirectory(other);
        QCOMPARE(m_drives->current().get(), other);
        m_drives->current().set(m_folder);
        m_list->update();
        QCOMPARE(m_drives->current().get(), other);
    }

    // The same folder written in full, with a trailing slash, as "." or as an empty string counts
    // as no change, and so does the mask already in force. The selection proves it a second way,
    // since a re-read would have cleared it.
    void noRereadWhenNothingChanges()
    {
        makeFiles({"a.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        m_list->selectAll();
        record();
        m_list->setDirectory(m_folder);
        m_list->setDirectory(m_folder + QStringLiteral("/"));
        m_list->setDirectory(QStringLiteral("."));
        m_list->setDirectory(QString());
        m_list->setMask(TFileListBox::defaultMask());
        QCOMPARE(m_events, QStringList {});
        QCOMPARE(selectedCount(*m_list), 1);
    }

    void relativeFoldersStartAtTheList()
    {
        const QString sub = m_dir->makeDir(QStringLiteral("pics/sub"));
        m_dir->makeFile(QStringLiteral("pics/sub/s.gif"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        // Moves the current folder elsewhere first, so "sub" can be found only if it is resolved
        // against the list's folder. The ".." then leads from pics/sub back to pics, and
        // directory() gives the full path in both cases.
        m_drives->current().set(QDir::tempPath());
        m_list->setDirectory(QStringLiteral("sub"));
        QCOMPARE(m_list->directory(), sub);
        QCOMPARE(itemsOf(*m_list), QStringList {"s.gif"});
        m_list->setDirectory(QStringLiteral(".."));
        QCOMPARE(m_list->directory(), m_folder);
    }

    // A failed folder change must leave everything as it was: the list's folder, its items and the
    // current folder stay, and no event runs.
    void vanishedFolderKeepsTheListing()
    {
        makeFiles({"a.jpg"});
        const QString gone = m_dir->makeDir(QStringLiteral("gone"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        QVERIFY(QDir(gone).removeRecursively());
        record();
        QVERIFY_THROWS_EXCEPTION(EInOutError, m_list->setDirectory(gone));
        QCOMPARE(m_list->directory(), m_folder);
        QCOMPARE(itemsOf(*m_list), QStringList {"a.jpg"});
        QCOMPARE(m_drives->current().get(), m_folder);
        QCOMPARE(m_events, QStringList {});
    }

    // Here the list's own folder disappears. update() throws, but the old items stay listed and
    // are not replaced by an empty list.
    void ownFolderVanishedOnUpdate()
    {
        const QString sub = m_dir->makeDir(QStringLiteral("pics/sub"));
        m_dir->makeFile(QStringLiteral("pics/sub/s.gif"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        m_list->setDirectory(sub);
        QVERIFY(QDir(sub).removeRecursively());
        QVERIFY_THROWS_EXCEPTION(EInOutError, m_list->update());
        QCOMPARE(itemsOf(*m_list), QStringList {"s.gif"});
    }

    // Root enters and reads every folder: as root each row runs once more as nobody.
    void refusedFolderKeepsTheListing_data()
    {
        // The modes are octal owner rights. 0000 already refuses entry, while 0100 allows entry
        // but not listing, so the second row fails at a later step and must still undo the change
        // of current folder.
        QTest::addColumn<int>("mode");
        QTest::newRow("no access at all") << 0000;
        QTest::newRow("enter but not read") << 0100;
    }

    void refusedFolderKeepsTheListing()
    {
        QFETCH(int, mode);
        // The argument has Qt Test's "function:tag" form, which picks out the current data row
        // alone. The return keeps the checks below from running as root, whom these modes would
        // not stop.
        if (NobodyRun::isRoot()) {
            NobodyRun::verifyAsNobody(
                {QStringLiteral("refusedFolderKeepsTheListing:") + QLatin1String(QTest::currentDataTag())});
            return;
        }
        makeFiles({"a.jpg"});
        const QString locked = m_dir->makeDir(QStringLiteral("locked"));
        // Must be made before the rights are taken away, since the folder then no longer accepts
        // new files.
        m_dir->makeFile(QStringLiteral("locked/hidden.jpg"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), mode_t(mode)), 0);
        record();
        QVERIFY_THROWS_EXCEPTION(EInOutError, m_list->setDirectory(locked));
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        QCOMPARE(m_list->directory(), m_folder);
        QCOMPARE(itemsOf(*m_list), QStringList {"a.jpg"});
        QCOMPARE(m_drives->current().get(), m_folder);
        QCOMPARE(m_events, QStringList {});
    }

    // A failing handler stops the program code that caused the event.
    void changeFailureReachesTheCaller()
    {
        makeFiles({"a.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        connect(m_list.get(), &TFileListBox::listChanged, this,
            [] { throw EFOpenError(QStringLiteral("refused")); });
        QVERIFY_THROWS_EXCEPTION(EFOpenError, m_list->setMask(QStringLiteral("*.*")));
        // The new mask is already set when the event runs, and a throwing handler does not take it
        // back, unlike a refused folder, which leaves the old one in place.
        QCOMPARE(m_list->mask(), QStringLiteral("*.*"));
    }

    // A left click runs "click" even where the focus mark already is; "change" follows only when
    // the mark moves. The first click on row 1 gives both, the second only "click".
    void clickMovingTheFocusRunsClickThenChange()
    {
        makeFiles({"a.jpg", "b.jpg", "c.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        record();
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(1));
        QCOMPARE(m_events, (QStringList {"click", "change"}));
        QCOMPARE(m_list->fileName(), m_folder + QStringLiteral("/b.jpg"));
        m_events.clear();
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(1));
        QCOMPARE(m_events, QStringList {"click"});
        // Ctrl-clicking the focused item off leaves the mark on it, unselected.
        m_events.clear();
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
        QCOMPARE(m_events, QStringList {"click"});
        QCOMPARE(m_list->itemIndex(), 1);
        QCOMPARE(m_list->fileName(), QString());
    }

    // The plain click on row 0 sets the start of the range. Shift-clicking row 2 selects rows 0, 1
    // and 2 and moves the focus mark to the clicked end.
    void shiftClickSelectsARange()
    {
        makeFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(0));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
        QCOMPARE(selectedCount(*m_list), 3);
        QCOMPARE(m_list->itemIndex(), 2);
    }

    // The right button is reported through mousePressed but moves neither mark nor selection: row
    // 0 stays focused and selected although the press lands on row 1. Recording starts after the
    // left click, whose events would otherwise be counted.
    void rightPressKeepsTheSelection()
    {
        makeFiles({"a.jpg", "b.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(0));
        record();
        QList<Qt::MouseButton> downs;
        connect(m_list.get(), &TFileListBox::mousePressed, this,
            [&](QMouseEvent *event) { downs.append(event->button()); });
        QTest::mousePress(m_list->viewport(), Qt::RightButton, {}, rowCentre(1));
        QTest::mouseRelease(m_list->viewport(), Qt::RightButton, {}, rowCentre(1));
        QCOMPARE(downs, QList<Qt::MouseButton> {Qt::RightButton});
        QCOMPARE(m_events, QStringList {});
        QCOMPARE(m_list->itemIndex(), 0);
        QVERIFY(m_list->selected(0));
        QVERIFY(!m_list->selected(1));
    }

    // Handlers of mousePressed may rely on the selection being up to date: "click" and "change"
    // come first, so fileName() already names the pressed row, cut here to its last path part.
    void mouseDownFollowsTheSelection()
    {
        makeFiles({"a.jpg", "b.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        record();
        connect(m_list.get(), &TFileListBox::mousePressed, this, [this](QMouseEvent *) {
            m_events.append(QStringLiteral("down ") + m_list->fileName().section(QLatin1Char('/'), -1));
        });
        QTest::mousePress(m_list->viewport(), Qt::LeftButton, {}, rowCentre(1));
        // Compared before the button is released, which shows that the press alone runs all three
        // events.
        QCOMPARE(m_events, (QStringList {"click", "change", "down b.jpg"}));
        QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    }

    // When the user's input causes the event, an exception from the handler stays within the list
    // and does not come out of the event delivery, while a change made by program code passes it
    // on to its caller. The row stays selected.
    void userFailureStaysInside()
    {
        makeFiles({"a.jpg", "b.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        int clicks = 0;
        connect(m_list.get(), &TFileListBox::listClicked, this, [&] {
            ++clicks;
            throw EAbort(QString());
        });
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(1));
        QCOMPARE(clicks, 1);
        QVERIFY(m_list->selected(1));
    }

    // A key press goes to shortCutPressed first, and keyTyped follows only if the handler leaves
    // "taken" false. Ctrl+C is taken, so no "press" is recorded, but its release still arrives;
    // "+" is not taken and gives "shortcut +" and then "press +".
    void keyPressReachesShortCutFirst()
    {
        makeFiles({"a.jpg", "b.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        record();
        // QTest presses the modifier keys themselves too; those are left out here.
        const auto isModifier = [](QKeyEvent *event) { return event->key() == Qt::Key_Control; };
        connect(m_list.get(), &TFileListBox::shortCutPressed, this,
            [this, isModifier](QKeyEvent *event, bool &taken) {
                if (isModifier(event))
                    return;
                m_events.append(
                    QStringLiteral("shortcut ") + QKeySequence(event->keyCombination()).toString());
                taken = event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_C);
            });
        connect(m_list.get(), &TFileListBox::keyTyped, this, [this, isModifier](QKeyEvent *event) {
            if (!isModifier(event))
                m_events.append(QStringLiteral("press ") + event->text());
        });
        // Uses the key alone without its modifiers, so the release after Ctrl+C is recorded as "up
        // C".
        connect(m_list.get(), &TFileListBox::keyUp, this, [this, isModifier](QKeyEvent *event) {
            if (!isModifier(event))
                m_events.append(QStringLiteral("up ") + QKeySequence(event->key()).toString());
        });
        QTest::keyClick(m_list.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(m_events, (QStringList {"shortcut Ctrl+C", "up C"}));
        m_events.clear();
        QTest::keyClick(m_list.get(), Qt::Key_Plus, Qt::NoModifier, -1);
        QCOMPARE(m_events.first(), QStringLiteral("shortcut +"));
        QCOMPARE(m_events.at(1), QStringLiteral("press +"));
        // A key that types nothing is no character for the list.
        m_events.clear();
        // Only "press" entries are checked, because the arrow key may still run the shortcut and
        // release handlers.
        QTest::keyClick(m_list.get(), Qt::Key_Down);
        QCOMPARE(m_events.filter(QStringLiteral("press")), QStringList {});
    }

    void keyboardMoveRunsClickThenChange()
    {
        makeFiles({"a.jpg", "b.jpg", "c.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        // Gives the keyboard a starting row. It comes before record(), so its own events do not
        // mix with those of the Down key.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(0));
        record();
        QTest::keyClick(m_list.get(), Qt::Key_Down);
        QCOMPARE(m_events, (QStringList {"click", "change"}));
        QCOMPARE(m_list->fileName(), m_folder + QStringLiteral("/b.jpg"));
        m_events.clear();
        // Typing a name's first letter jumps to it, as a keyboard move.
        QTest::keyClick(m_list.get(), Qt::Key_C);
        QCOMPARE(m_events, (QStringList {"click", "change"}));
        QCOMPARE(m_list->itemIndex(), 2);
        m_events.clear();
        // A modifier pressed alone moves nothing, so neither event runs.
        QTest::keyClick(m_list.get(), Qt::Key_Shift);
        QCOMPARE(m_events, QStringList {});
    }

    // The request goes to the viewport, and the signal must carry the global position of the
    // event, not the local (5, 6). The folder is empty here, so a request needs no item under it.
    void contextRequestReportsThePlace()
    {
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        QList<QPoint> places;
        connect(m_list.get(), &TFileListBox::contextPopup, this,
            [&](const QPoint &global) { places.append(global); });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 6), m_list->mapToGlobal(QPoint(5, 6)));
        QApplication::sendEvent(m_list->viewport(), &event);
        QCOMPARE(places, QList<QPoint> {m_list->mapToGlobal(QPoint(5, 6))});
    }

    // A deferred drag waits for the pointer to travel; a press released before is a plain click.
    void deferredDragWaitsForTheThreshold()
    {
        makeFiles({"a.jpg", "b.jpg"});
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        // The drag is asked for from inside the press handler; false makes it a deferred one,
        // which leaves dragPending() true after the press.
        connect(m_list.get(), &TFileListBox::mousePressed, this, [this](QMouseEvent *event) {
            if (event->button() == Qt::LeftButton)
                m_list->beginDrag(false);
        });
        const QPoint start = rowCentre(0);
        QTest::mousePress(m_list->viewport(), Qt::LeftButton, {}, start);
        QVERIFY(m_list->dragPending());
        // Built by hand so that it states the left button as held during the move. Four pixels
        // each way is too short to start the drag, so it must still be pending afterwards.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(4, 4),
            m_list->viewport()->mapToGlobal(start + QPoint(4, 4)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(m_list->viewport(), &move);
        QVERIFY(m_list->dragPending());
        QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, start + QPoint(4, 4));
        // The release ends the waiting drag, and the selection made by the press remains, as after
        // a plain click.
        QVERIFY(!m_list->dragPending());
        QCOMPARE(m_list->fileName(), m_folder + QStringLiteral("/a.jpg"));
    }

    void dragHooksDecideAndReceiveTheDrop()
    {
        m_list = std::make_unique<TFileListBox>(*m_drives);
        showList();
        // The events only point to this data and do not own it, so it has to outlive all three of
        // them.
        QMimeData data;
        QDragEnterEvent refused(QPoint(4, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_list->viewport(), &refused);
        QVERIFY(!refused.isAccepted()); // no hook: nothing is accepted
        QList<QPoint> overs, drops;
        // Acceptance is the handler's choice through the "accept" reference; without a handler the
        // same enter event was refused above. That earlier event is not in "overs" because it came
        // before the connection.
        connect(m_list.get(), &TFileListBox::dragOver, this, [&](QObject *, const QPoint &pos, bool &accept) {
            overs.append(pos);
            accept = true;
        });
        connect(m_list.get(), &TFileListBox::dragDropped, this,
            [&](QObject *, const QPoint &pos) { drops.append(pos); });
        QDragEnterEvent enter(QPoint(4, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(6, 7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_list->viewport(), &drop);
        QCOMPARE(overs, QList<QPoint> {QPoint(4, 5)});
        QCOMPARE(drops, QList<QPoint> {QPoint(6, 7)});
    }

    // The last part of the path decides what happens: empty after a slash changes only the folder,
    // a plain name marks and selects that file, and a name with wildcards becomes the mask.
    // "T.GIF" finds "t.gif" regardless of case, and fileName() then gives the spelling on disk.
    void fileNameAppliesItsParts()
    {
        const QString sub = m_dir->makeDir(QStringLiteral("pics/sub"));
        m_dir->makeFile(QStringLiteral("pics/sub/s.gif"));
        m_dir->makeFile(QStringLiteral("pics/sub/t.gif"));
        m_dir->makeFile(QStringLiteral("pics/sub/u.txt"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        record();
        m_list->setFileName(sub + QStringLiteral("/"));
        QCOMPARE(m_list->directory(), sub);
        QCOMPARE(m_events, QStringList {"change"});
        m_list->setFileName(sub + QStringLiteral("/"));
        QCOMPARE(m_events, QStringList {"change"}); // the same folder: nothing
        m_list->setFileName(sub + QStringLiteral("/T.GIF"));
        QCOMPARE(m_list->fileName(), sub + QStringLiteral("/t.gif"));
        m_list->setFileName(sub + QStringLiteral("/*.txt"));
        // Of the three files in the folder, only u.txt passes the new mask.
        QCOMPARE(itemsOf(*m_list), QStringList {"u.txt"});
    }

    void fileNameGoesThroughTheLinkedFolderList()
    {
        // Makes the test's own folder the root of the only drive, so the folder list can show
        // paths below it. The object is replaced before any list exists, since a list built
        // earlier would refer to the old one.
        m_drives
            = std::make_unique<Drives>(QList<DriveInfo> {DriveInfo {m_dir->path(), {}, DriveKind::Fixed}});
        m_drives->current().set(m_folder);
        const QString sub = m_dir->makeDir(QStringLiteral("pics/sub"));
        m_dir->makeFile(QStringLiteral("pics/sub/s.gif"));
        m_list = std::make_unique<TFileListBox>(*m_drives);
        TDirectoryListBox folders(*m_drives);
        // The link is made from both sides: the file list is told which folder list to go through,
        // and the folder list which file list belongs to it. Both must end up on the new folder.
        folders.setFileList(m_list.get());
        m_list->setDirList(&folders);
        m_list->setFileName(sub + QStringLiteral("/"));
        QCOMPARE(folders.directory(), sub);
        QCOMPARE(m_list->directory(), sub);
        QCOMPARE(itemsOf(*m_list), QStringList {"s.gif"});
        // The folder list is a local and is destroyed when this function ends, while m_list lives
        // on until cleanup(). Unlinking here keeps it from holding a pointer to a destroyed
        // object.
        m_list->setDirList(nullptr);
    }
};

// The class uses Q_OBJECT inside a source file and not a header, so the generated moc code has to
// be included after it.
BRINDLEWICK_TEST_MAIN(TestTFileListBox)
#include "tst_tfilelistbox.moc"
