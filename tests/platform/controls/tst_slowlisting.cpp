// Lists of a slow or stopped volume: read beside the window, which goes on; a volume that
// stops answering is said so, and the list recovers by itself once it answers again. The
// volumes are the delaying passthrough, mounted in a private mount namespace.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/FatVolume.h"
#include "tests/support/FileLists.h"
#include "tests/support/ListReads.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/SlowFolder.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sys/mount.h>

using ReadState = TFileListBox::ReadState;

class SlowListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir = std::make_unique<TestDir>(); }
    void cleanup() { m_dir.reset(); }
    void slowFolderListsBesideTheWindow();
    void stoppedVolumeSaysSoAndRecovers();
    void startOnAStoppedVolumeShowsTheWindow();
    void stoppedDriveIsRefusedAsNotReady();
    void leavingAStoppedFolderAsksItNothing();
    void unmountedVolumeReleasesItsPane();
    void driveTableLeavesFuseVolumesAlone();

private:
    bool fuseHere();
    QString makeFiles(const QString &name, int count) const;
    std::unique_ptr<TestDir> m_dir;
};

bool SlowListingTest::fuseHere()
{
    if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable()) {
        QTest::qSkip("/dev/fuse cannot be opened here: no FUSE mount for this user", __FILE__, __LINE__);
        return false;
    }
    return PrivateMountRun::runsHere();
}

QString SlowListingTest::makeFiles(const QString &name, int count) const
{
    for (int i = 0; i < count; ++i)
        m_dir->makeFile(name + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), "picture");
    return m_dir->path() + QLatin1Char('/') + name;
}

void SlowListingTest::slowFolderListsBesideTheWindow()
{
    if (!fuseHere())
        return;
    constexpr int Count = 300;
    const QString local = makeFiles(QStringLiteral("local"), 2);
    SlowFolder slow(makeFiles(QStringLiteral("source"), Count), m_dir->path() + QStringLiteral("/share"), 40);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    Drives drives({DriveInfo {m_dir->path(), QString(), DriveKind::Fixed}});
    drives.current().set(local);
    TFileListBox list(drives);
    QCOMPARE(list.count(), 2);

    // The window's own events keep coming while the volume is read.
    int ticks = 0;
    int ticksWhileReading = 0;
    QTimer clock;
    clock.setInterval(10);
    connect(&clock, &QTimer::timeout, this, [&] {
        ++ticks;
        if (list.readState() != ReadState::Idle)
            ++ticksWhileReading;
    });
    clock.start();
    QSignalSpy changes(&list, &TFileListBox::listChanged);
    list.setDirectory(slow.root());
    QCOMPARE(list.directory(), slow.root());
    QCOMPARE(list.readState(), ReadState::Reading);
    QCOMPARE(list.readStateText(), QStringLiteral("Lecture de %1…").arg(slow.root()));
    QCOMPARE(changes.count(), 0);
    QVERIFY(ListReads::waitForRead(list));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(list.count(), Count);
    QCOMPARE(list.item(0), QStringLiteral("p000.jpg"));
    QCOMPARE(list.item(Count - 1), QStringLiteral("p299.jpg"));
    QCOMPARE(list.readStateText(), QString());
    QVERIFY2(ticksWhileReading >= 2, qPrintable(QString::number(ticksWhileReading)));
    QCOMPARE(drives.current().get(), slow.root());
    // Nothing more comes of it.
    QTest::qWait(100); // a second change event would come right after the first
    QCOMPARE(changes.count(), 1);
}

void SlowListingTest::stoppedVolumeSaysSoAndRecovers()
{
    if (!fuseHere())
        return;
    const QString local = makeFiles(QStringLiteral("local"), 3);
    SlowFolder slow(makeFiles(QStringLiteral("source"), 20), m_dir->path() + QStringLiteral("/share"), 1);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    Drives drives({DriveInfo {m_dir->path(), QString(), DriveKind::Fixed}});
    drives.current().set(local);
    TForm2 form(drives);
    form.show();
    form.repert_list->setDirectory(slow.root());
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(form.filtre_rep->count(), 20);
    form.repert_list2->setDirectory(local);
    QVERIFY(ListReads::waitForRead(*form.filtre_rep2));

    slow.stop();
    form.Update2Click(); // pane 1's Update
    QCOMPARE(form.filtre_rep->readState(), ReadState::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(form.filtre_rep->readState(), ReadState::NotAnswering, 5000);
    QCOMPARE(form.filtre_rep->readStateText(), slow.root() + QStringLiteral(" ne répond pas"));
    // Pressed again, it asks nothing more of the volume, and still says so.
    form.Update2Click();
    QCOMPARE(form.filtre_rep->readState(), ReadState::NotAnswering);

    // The other pane goes on: it lists, and a copy into it runs and ends.
    m_dir->makeFile(QStringLiteral("local/new.jpg"), "new");
    QSignalSpy changes2(form.filtre_rep2, &TFileListBox::listChanged);
    form.Update1Click(); // pane 2's Update
    QVERIFY(ListReads::waitForRead(*form.filtre_rep2));
    QCOMPARE(changes2.count(), 1);
    QCOMPARE(form.filtre_rep2->count(), 4);
    const QString sub = m_dir->makeDir(QStringLiteral("local/sub"));
    form.repert_list2->setDirectory(sub);
    QVERIFY(ListReads::waitForRead(*form.filtre_rep2));
    QCOMPARE(form.filtre_rep2->directory(), sub);
    form.repert_list2->setDirectory(local);
    QVERIFY(ListReads::waitForRead(*form.filtre_rep2));
    QCOMPARE(form.filtre_rep2->count(), 4);

    QSignalSpy changes1(form.filtre_rep, &TFileListBox::listChanged);
    slow.resume();
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(changes1.count(), 1);
    QCOMPARE(form.filtre_rep->count(), 20);
    QCOMPARE(form.filtre_rep->readStateText(), QString());
}

void SlowListingTest::startOnAStoppedVolumeShowsTheWindow()
{
    if (!fuseHere())
        return;
    // Two drives: the share on the first, pane 2's folder on the second.
    const QString first = m_dir->makeDir(QStringLiteral("first"));
    const QString second = m_dir->makeDir(QStringLiteral("second"));
    const QString local = makeFiles(QStringLiteral("second/local"), 3);
    SlowFolder slow(makeFiles(QStringLiteral("source"), 5), first + QStringLiteral("/share"), 1);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    const QString settings = m_dir->makeDir(QStringLiteral("settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAVOLN"),
            QStringLiteral("BRINDLEWICK"));
        store.setValue(QStringLiteral("CHEMIN/lecteur1"), first);
        store.setValue(QStringLiteral("CHEMIN/repertoire1"), slow.root());
        store.setValue(QStringLiteral("CHEMIN/lecteur2"), second);
        store.setValue(QStringLiteral("CHEMIN/repertoire2"), local);
    }
    slow.stop();
    Drives drives(
        {DriveInfo {first, QString(), DriveKind::Fixed}, DriveInfo {second, QString(), DriveKind::Fixed}});
    drives.current().set(first);
    TForm2 form(drives);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Pane 2 is on its folder; pane 1 waits for its volume and says so.
    QVERIFY(ListReads::waitForRead(*form.repert_list2));
    QVERIFY(ListReads::waitForRead(*form.filtre_rep2));
    QCOMPARE(form.lecteur2->drive(), second);
    QCOMPARE(form.repert_list2->directory(), local);
    QCOMPARE(FileLists::items(*form.filtre_rep2), (QStringList {"p000.jpg", "p001.jpg", "p002.jpg"}));
    QTRY_COMPARE_WITH_TIMEOUT(
        form.repert_list->readState(), TDirectoryListBox::ReadState::NotAnswering, 5000);
    QCOMPARE(form.repert_list->readStateText(), slow.root() + QStringLiteral(" ne répond pas"));

    // Once the volume answers, pane 1 goes to its folder by itself.
    slow.resume();
    QVERIFY(ListReads::waitForRead(*form.repert_list));
    QCOMPARE(form.repert_list->directory(), slow.root());
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(form.filtre_rep->count(), 5);
    QCOMPARE(form.pane1().path(), slow.root() + QLatin1Char('/'));
    QSettings::setPath(
        QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
}

// A drive picked in the selector that does not answer is one that is not ready: the error
// names it, and the pane stays where it was.
void SlowListingTest::stoppedDriveIsRefusedAsNotReady()
{
    if (!fuseHere())
        return;
    const QString local = makeFiles(QStringLiteral("local"), 2);
    SlowFolder slow(makeFiles(QStringLiteral("source"), 2), m_dir->path() + QStringLiteral("/share"), 1);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    Drives drives({DriveInfo {local, QString(), DriveKind::Fixed},
        DriveInfo {slow.root(), QString(), DriveKind::Network}});
    drives.current().set(local);
    TForm2 form(drives);
    form.show();
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    slow.stop();
    try {
        form.lecteur->setDrive(slow.root());
        QFAIL("the drive that does not answer was taken");
    } catch (const EInOutError &error) {
        QCOMPARE(error.message(), slow.root() + QStringLiteral(" ne répond pas"));
    }
    QCOMPARE(form.repert_list->directory(), local);
    QCOMPARE(form.filtre_rep->count(), 2);
    slow.resume();
}

// A pane on a folder whose volume stopped goes elsewhere at once: the folder it leaves is not
// entered again on the way, and the parent button says that it does not answer.
void SlowListingTest::leavingAStoppedFolderAsksItNothing()
{
    if (!fuseHere())
        return;
    const QString local = makeFiles(QStringLiteral("local"), 2);
    SlowFolder slow(makeFiles(QStringLiteral("source"), 3), m_dir->path() + QStringLiteral("/share"), 1);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    Drives drives({DriveInfo {m_dir->path(), QString(), DriveKind::Fixed}});
    drives.current().set(local);
    TForm2 form(drives);
    form.show();
    form.repert_list->setDirectory(slow.root());
    QVERIFY(ListReads::waitForRead(*form.repert_list));
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(form.filtre_rep->count(), 3);
    slow.stop();
    // Parent goes up at once where the kernel still holds the folder's entry from a moment ago,
    // and otherwise says that the folder does not answer; either way nothing waits for the volume.
    try {
        form.BtnPrecRepClick();
        QCOMPARE(form.repert_list->directory(), m_dir->path());
    } catch (const EInOutError &error) {
        QCOMPARE(error.message(), slow.root() + QStringLiteral(" ne répond pas"));
    }
    // A local folder answers at once, or a moment later on a loaded machine.
    form.repert_list->setDirectory(local);
    QTRY_COMPARE(form.repert_list->directory(), local);
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(FileLists::items(*form.filtre_rep), (QStringList {"p000.jpg", "p001.jpg"}));
    QCOMPARE(form.pane1().path(), local + QLatin1Char('/'));
    slow.resume();
}

// A stopped volume taken away (a lazy unmount, as a desktop does with a share that went away):
// the pane that waited for it reads what its folder's path now leads to, by itself.
void SlowListingTest::unmountedVolumeReleasesItsPane()
{
    if (!fuseHere())
        return;
    // The machine's /mnt is not touched: the namespace's own RAM disk covers it.
    PrivateMountRun::RamDisk volumes(QStringLiteral("/mnt"));
    QDir().mkpath(QStringLiteral("/mnt/share"));
    const QString local = makeFiles(QStringLiteral("local"), 2);
    SlowFolder slow(makeFiles(QStringLiteral("source"), 3), QStringLiteral("/mnt/share"), 1);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    Drives drives;
    drives.current().set(local);
    TForm2 form(drives);
    form.show();
    form.repert_list->setDirectory(slow.root());
    QVERIFY(ListReads::waitForRead(*form.repert_list));
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(form.filtre_rep->count(), 3);
    slow.stop();
    form.Update2Click();
    QTRY_COMPARE_WITH_TIMEOUT(form.filtre_rep->readState(), ReadState::NotAnswering, 5000);

    QSignalSpy changes(form.filtre_rep, &TFileListBox::listChanged);
    QCOMPARE(::umount2("/mnt/share", MNT_DETACH), 0);
    QVERIFY(ListReads::waitForRead(*form.filtre_rep));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form.filtre_rep->count(), 0); // the empty folder below the mount point
    QCOMPARE(form.filtre_rep->readStateText(), QString());
}

// The drive table reads the mount table; a FUSE volume that no pane shows is never asked
// anything, neither when the table is first read nor when a mount elsewhere changes it.
void SlowListingTest::driveTableLeavesFuseVolumesAlone()
{
    if (!fuseHere())
        return;
    // The machine's /mnt is not touched: the namespace's own RAM disk covers it.
    PrivateMountRun::RamDisk volumes(QStringLiteral("/mnt"));
    QDir().mkpath(QStringLiteral("/mnt/share"));
    QDir().mkpath(QStringLiteral("/mnt/other"));
    SlowFolder slow(makeFiles(QStringLiteral("source"), 3), QStringLiteral("/mnt/share"), 1);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    const auto asked = [&slow] {
        long total = 0;
        for (const char *kind : {"getattr", "readdir", "getxattr", "listxattr", "open", "read", "other"})
            total += slow.calls(QLatin1String(kind));
        return total;
    };
    const long before = asked();

    Drives drives;
    QStringList roots;
    for (const DriveInfo &drive : drives.list())
        roots << drive.root;
    QVERIFY2(roots.contains(QStringLiteral("/mnt/share")), qPrintable(roots.join(QLatin1Char(' '))));

    QSignalSpy changed(&drives, &Drives::changed);
    PrivateMountRun::RamDisk other(QStringLiteral("/mnt/other"));
    QVERIFY(changed.wait(5000));
    roots.clear();
    for (const DriveInfo &drive : drives.list())
        roots << drive.root;
    QVERIFY2(roots.contains(QStringLiteral("/mnt/other")), qPrintable(roots.join(QLatin1Char(' '))));
    QCOMPARE(asked(), before);
}

BRINDLEWICK_TEST_MAIN(SlowListingTest)
#include "tst_slowlisting.moc"
