// The drive list: the mount table as the kernel writes it, which mounts are
// drives and of which kind, the selector texts, and drives replaced by folders.

#include "platform/sysutils/DriveTable.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/MountTable.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <sys/mount.h>
#include <unistd.h>

// Lets Qt Test store a DriveKind in a data column and fetch it again. It stands at global scope,
// outside the unnamed namespace, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(DriveKind)

namespace {

// A probe that knows the sample's removable devices by major number 8 minor 16 and up
// (a stick), and mounts that cannot be entered by the word "locked" in their point.
MountProbe sampleProbe()
{
    // The three callbacks answer, in order, whether a mount is removable, whether it can be
    // entered and what its label is. With this rule 8:17 and 8:18 are removable, while 8:1 to 8:5
    // are fixed.
    return MountProbe {
        [](const MountEntry &m) { return m.major == 8 && m.minor >= 16; },
        [](const MountEntry &m) { return !m.mountPoint.contains(QLatin1String("locked")); },
        [](const MountEntry &m) {
            // Only "/" gets a label from the probe, so a label on another drive of the sample must
            // come from its mount entry.
            return m.mountPoint == QLatin1String("/") ? QStringLiteral("system") : QString();
        },
    };
}

// The raw string keeps escapes such as \040 as four plain characters, as the kernel writes them.
// Tests rely on the 22 valid lines and on the positions of some of them: index 7 is the
// /etc/hostname bind and index 8 the stick. A new line needs the counts and the lists of drives
// and non-drives adjusted.
const char SampleMountInfo[] = R"(21 27 0:20 / /proc rw,relatime - proc proc rw
22 27 0:21 / /sys rw,relatime - sysfs sysfs rw
23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=1k
27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw
28 27 8:2 / /home rw,relatime - ext4 /dev/sda2 rw
29 27 8:3 / /boot rw,relatime - ext4 /dev/sda3 rw
30 27 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755
31 27 8:1 /etc/hostname /etc/hostname rw - ext4 /dev/sda1 rw
32 30 8:17 / /media/anne/MY\040STICK rw,nosuid,nodev shared:40 master:2 - vfat /dev/sdb1 rw,fmask=0022
33 27 0:40 / /mnt/nas rw - nfs4 server:/export/photos rw,vers=4.2
34 27 0:41 / /mnt/ram rw - tmpfs tmpfs rw,size=64m
35 27 0:42 / /mnt/share rw - cifs //server/Pictures rw
36 27 11:0 / /media/anne/CDROM ro - iso9660 /dev/sr0 ro
37 27 7:1 / /snap/core/123 ro - squashfs /dev/loop1 ro
38 27 8:18 / /data rw - ext4 /dev/sdb2 rw
39 27 8:4 / /srv/backup rw - ext4 /dev/sda4 rw
40 27 8:5 / /mnt/locked rw - ext4 /dev/sda5 rw
41 27 0:43 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw
42 27 8:1 /srv/pictures /mnt/pictures rw - ext4 /dev/sda1 rw
43 27 0:44 / /mnt/tab\011and\134back rw - ext4 /dev/sda6 rw
44 27 0:45 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw
45 27 0:46 / /mnt/cgroup rw - cgroup2 cgroup2 rw
broken line without fields
)";

} // namespace

// The cases follow the data upwards: text to MountEntry with parseMountInfo, entries to DriveInfo
// with drivesFromMounts, then the Drives object that serves the list and reports changes. No state
// is shared; the sample list is built anew on each call.
class DrivesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseFields();
    void parseEscapes_data();
    void parseEscapes();
    void parseSkipsBrokenLines();
    void drivesOfSample_data();
    void drivesOfSample();
    void notDrivesOfSample_data();
    void notDrivesOfSample();
    void sampleSortedByRoot();
    void laterMountAtSamePointWins();
    void kinds_data();
    void kinds();
    void displayText_data();
    void displayText();
    void liveListHasRoot();
    void driveOf_data();
    void driveOf();
    void givenListChangesWhenTold();
    void watchesTheMountTable();

private:
    static QList<DriveInfo> sampleDrives()
    {
        return drivesFromMounts(parseMountInfo(SampleMountInfo), sampleProbe());
    }
};

void DrivesTest::parseFields()
{
    const QList<MountEntry> mounts = parseMountInfo(SampleMountInfo);
    // The last line of the sample has no usable fields and must be dropped without disturbing the
    // 22 before it.
    QCOMPARE(mounts.size(), 22);
    const MountEntry &stick = mounts.at(8);
    QCOMPARE(stick.major, 8);
    QCOMPARE(stick.minor, 17);
    QCOMPARE(stick.fsRoot, QStringLiteral("/"));
    QCOMPARE(stick.mountPoint, QStringLiteral("/media/anne/MY STICK"));
    QCOMPARE(stick.fsType, QStringLiteral("vfat"));
    QCOMPARE(stick.source, QStringLiteral("/dev/sdb1"));
    // Only the per-mount options belong here. The optional fields "shared:40 master:2" before the
    // dash and the filesystem's own "rw,fmask=0022" at the end are left out.
    QCOMPARE(stick.options, QStringLiteral("rw,nosuid,nodev"));
    QCOMPARE(mounts.at(7).fsRoot, QStringLiteral("/etc/hostname"));
}

void DrivesTest::parseEscapes_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    // The three digits are octal: 040 is 4 * 8 = 32, the code of a space.
    QTest::newRow("space") << QByteArray("/media/a\\040b") << "/media/a b";
    QTest::newRow("tab") << QByteArray("a\\011b") << "a\tb";
    QTest::newRow("newline") << QByteArray("a\\012b") << "a\nb";
    QTest::newRow("backslash") << QByteArray("a\\134b") << "a\\b";
    QTest::newRow("utf-8 kept") << QByteArray("/media/\xc3\xa9t\xc3\xa9") << QString::fromUtf8("/media/été");
    // 9 is not an octal digit, so the backslash and what follows stay as they are.
    QTest::newRow("not an escape") << QByteArray("a\\9x") << "a\\9x";
    // Two digits are too few for an escape; the text is kept and nothing is read past its end.
    QTest::newRow("cut at the end") << QByteArray("a\\04") << "a\\04";
}

void DrivesTest::parseEscapes()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QCOMPARE(unescapeMountField(field), text);
}

void DrivesTest::parseSkipsBrokenLines()
{
    QVERIFY(parseMountInfo("").isEmpty());
    // The device numbers must be numeric, so "x:y" rejects the line.
    QVERIFY(parseMountInfo("1 2 x:y / /a rw - ext4 /dev/x rw\n").isEmpty());
    // Without the lone dash there is no way to tell where the optional fields end and the
    // filesystem type begins.
    QVERIFY(parseMountInfo("1 2 8:1 / /a rw ext4 /dev/x rw\n").isEmpty());
    // A valid last line counts even without a closing newline.
    QCOMPARE(parseMountInfo("1 2 8:1 / /a rw shared:1 - ext4 /dev/x rw").size(), 1);
}

void DrivesTest::drivesOfSample_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<DriveKind>("kind");
    QTest::addColumn<QString>("label");
    QTest::newRow("root") << "/" << DriveKind::Fixed << "system";
    QTest::newRow("stick under /media") << "/media/anne/MY STICK" << DriveKind::Removable << "";
    // For network drives the label is the mount's source, here the server and its exported path.
    QTest::newRow("nfs") << "/mnt/nas" << DriveKind::Network << "server:/export/photos";
    QTest::newRow("tmpfs under /mnt") << "/mnt/ram" << DriveKind::RamDisk << "";
    QTest::newRow("cifs") << "/mnt/share" << DriveKind::Network << "//server/Pictures";
    QTest::newRow("cd") << "/media/anne/CDROM" << DriveKind::CDRom << "";
    // /data is a drive only because 8:18 is removable; /srv/backup, also ext4 but on the fixed
    // 8:4, is not one.
    QTest::newRow("removable elsewhere") << "/data" << DriveKind::Removable << "";
    // This mount is listed although /run itself is not.
    QTest::newRow("gvfs") << "/run/user/1000/gvfs" << DriveKind::Network << "gvfsd-fuse";
    // A bind of a folder from the root device still counts under /mnt, while the bind of
    // /etc/hostname does not.
    QTest::newRow("folder bind under /mnt") << "/mnt/pictures" << DriveKind::Fixed << "";
    QTest::newRow("escaped name") << "/mnt/tab\tand\\back" << DriveKind::Fixed << "";
}

void DrivesTest::drivesOfSample()
{
    QFETCH(QString, root);
    QFETCH(DriveKind, kind);
    QFETCH(QString, label);
    // Kept in a local because `found` points into it; two calls of sampleDrives() would give
    // iterators of two different lists.
    const QList<DriveInfo> drives = sampleDrives();
    const auto found
        = std::find_if(drives.begin(), drives.end(), [&root](const DriveInfo &d) { return d.root == root; });
    QVERIFY2(found != drives.end(), qPrintable(root));
    QCOMPARE(found->kind, kind);
    QCOMPARE(found->label, label);
}

void DrivesTest::notDrivesOfSample_data()
{
    QTest::addColumn<QString>("root");
    // Together with the ten rows of drivesOfSample_data these twelve account for all 22 mounts.
    // Lying under /mnt is not enough: /mnt/locked is refused by the probe's second callback, and
    // /mnt/cgroup has a kernel filesystem type.
    for (const char *root :
        {"/proc", "/sys", "/dev", "/home", "/boot", "/run", "/etc/hostname", "/snap/core/123", "/srv/backup",
            "/mnt/locked", "/var/lib/docker/overlay2/x/merged", "/mnt/cgroup"})
        QTest::newRow(root) << QString::fromLatin1(root);
}

void DrivesTest::notDrivesOfSample()
{
    QFETCH(QString, root);
    for (const DriveInfo &drive : sampleDrives())
        QVERIFY2(drive.root != root, qPrintable(root));
}

void DrivesTest::sampleSortedByRoot()
{
    const QList<DriveInfo> drives = sampleDrives();
    QCOMPARE(drives.size(), 10);
    QCOMPARE(drives.first().root, QStringLiteral("/"));
    // The strict comparison also proves that no root is listed twice.
    for (qsizetype i = 1; i < drives.size(); ++i)
        QVERIFY(drives.at(i - 1).root < drives.at(i).root);
}

void DrivesTest::laterMountAtSamePointWins()
{
    // The second mount at /mnt/x has the first, 50, as its parent: it is stacked on top and hides
    // it. Three lines therefore give two drives, and the one at /mnt/x takes its kind from nfs,
    // not from ext4.
    const QByteArray text = "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                            "50 27 0:50 / /mnt/x rw - ext4 /dev/sda7 rw\n"
                            "51 50 0:51 / /mnt/x rw - nfs host:/e rw\n";
    const QList<DriveInfo> drives = drivesFromMounts(parseMountInfo(text), sampleProbe());
    QCOMPARE(drives.size(), 2);
    QCOMPARE(drives.at(1).kind, DriveKind::Network);
}

void DrivesTest::kinds_data()
{
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("removable");
    QTest::addColumn<DriveKind>("kind");
    QTest::newRow("nfs") << "nfs"
                         << "h:/e" << false << DriveKind::Network;
    QTest::newRow("smb3") << "smb3"
                          << "//h/s" << false << DriveKind::Network;
    QTest::newRow("9p") << "9p"
                        << "share" << false << DriveKind::Network;
    QTest::newRow("sshfs") << "fuse.sshfs"
                           << "me@h:" << false << DriveKind::Network;
    // A source that begins with "//" makes a network drive even when the filesystem type says
    // nothing of the sort.
    QTest::newRow("source //") << "fuse.other"
                               << "//h/s" << false << DriveKind::Network;
    // The optical filesystem type wins over the removable flag, which is true here.
    QTest::newRow("udf") << "udf"
                         << "/dev/sr0" << true << DriveKind::CDRom;
    QTest::newRow("ramfs") << "ramfs"
                           << "none" << false << DriveKind::RamDisk;
    // The source decides: ext4 on a zram device lives in memory, so it is a RAM disk and not a
    // fixed one.
    QTest::newRow("zram") << "ext4"
                          << "/dev/zram0" << false << DriveKind::RamDisk;
    QTest::newRow("removable ext4") << "ext4"
                                    << "/dev/sdb1" << true << DriveKind::Removable;
    QTest::newRow("fixed ntfs") << "fuseblk"
                                << "/dev/sda3" << false << DriveKind::Fixed;
}

void DrivesTest::kinds()
{
    QFETCH(QString, fsType);
    QFETCH(QString, source);
    QFETCH(bool, removable);
    QFETCH(DriveKind, kind);
    MountEntry mount;
    // The mount point is the same in each row, so a difference in kind can come only from the
    // type, the source or the removable flag.
    mount.mountPoint = QStringLiteral("/mnt/x");
    mount.fsType = fsType;
    mount.source = source;
    QCOMPARE(driveKindOf(mount, removable), kind);
}

void DrivesTest::displayText_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("label");
    QTest::addColumn<DriveKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("root, no label") << "/"
                                    << "" << DriveKind::Fixed << "/";
    // The label is put in brackets in capitals, accents included, while the root keeps its case,
    // since Linux paths are case-sensitive.
    QTest::newRow("fixed with label") << "/"
                                      << "Système" << DriveKind::Fixed << "/ [SYSTÈME]";
    QTest::newRow("network share") << "/mnt/nas"
                                   << "//srv/photos" << DriveKind::Network << "/mnt/nas [//SRV/PHOTOS]";
    // A removable drive shows its root alone, even when it has a label.
    QTest::newRow("removable hides label") << "/media/a/KEY"
                                           << "key" << DriveKind::Removable << "/media/a/KEY";
    QTest::newRow("cd") << "/media/cd"
                        << "Holidays" << DriveKind::CDRom << "/media/cd [HOLIDAYS]";
}

void DrivesTest::displayText()
{
    QFETCH(QString, root);
    QFETCH(QString, label);
    QFETCH(DriveKind, kind);
    QFETCH(QString, text);
    QCOMPARE((DriveInfo {root, label, kind}.displayText()), text);
}

void DrivesTest::liveListHasRoot()
{
    // Without a given list the drives come from the machine's real mount table, so only facts that
    // hold on any host are checked.
    const Drives live;
    const QList<DriveInfo> drives = live.list();
    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.first().root, QStringLiteral("/"));
    for (const DriveInfo &drive : drives) {
        QVERIFY(drive.root == QLatin1String("/") || !drive.root.endsWith(QLatin1Char('/')));
        QVERIFY(
            !drive.root.startsWith(QLatin1String("/proc")) && !drive.root.startsWith(QLatin1String("/sys")));
    }
    // /proc is a mount of its own but not a drive, so a path inside it falls to the nearest drive
    // above, "/".
    QCOMPARE(live.driveOf(QStringLiteral("/proc/self")), QStringLiteral("/"));
}

void DrivesTest::driveOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("root itself") << "/"
                                 << "/";
    QTest::newRow("under root") << "/home/anne"
                                << "/";
    QTest::newRow("drive root") << "/media/usb"
                                << "/media/usb";
    QTest::newRow("inside drive") << "/media/usb/DCIM/100"
                                  << "/media/usb";
    // "/media/usb" is a prefix of this text, but the next character is "2" and not a slash, so the
    // path is outside that drive.
    QTest::newRow("prefix, not a component") << "/media/usb2/x"
                                             << "/";
    // Three roots contain this path; the deepest one wins.
    QTest::newRow("nested drive") << "/media/usb/inner/x"
                                  << "/media/usb/inner";
}

void DrivesTest::driveOf()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    // In the order given here, neither the first nor the last root that contains
    // "/media/usb/inner/x" is the right one, so the answer cannot depend on taking either.
    const Drives drives(QList<DriveInfo> {DriveInfo {QStringLiteral("/"), {}, DriveKind::Fixed},
        DriveInfo {QStringLiteral("/media/usb/inner"), {}, DriveKind::Fixed},
        DriveInfo {QStringLiteral("/media/usb"), {}, DriveKind::Removable}});
    QCOMPARE(drives.driveOf(path), drive);
}

void DrivesTest::givenListChangesWhenTold()
{
    TestDir dir;
    const QString c = dir.makeDir(QStringLiteral("c"));
    const QString d = dir.makeDir(QStringLiteral("d"));
    Drives drives(QList<DriveInfo> {
        DriveInfo {d, QStringLiteral("data"), DriveKind::Fixed}, DriveInfo {c, {}, DriveKind::Fixed}});
    const QList<DriveInfo> given = drives.list();
    QCOMPARE(given.size(), 2);
    // The list was given as d, c and comes back sorted by root, so c is first and the label "data"
    // moves to index 1 with d.
    QCOMPARE(given.at(0).root, c);
    QCOMPARE(given.at(1).label, QStringLiteral("data"));
    QCOMPARE(drives.driveOf(d + QLatin1String("/x/y")), d);
    // Without "/" among the given drives, a path outside them belongs to "/".
    QCOMPARE(drives.driveOf(QStringLiteral("/usr")), QStringLiteral("/"));

    QSignalSpy changed(&drives, &Drives::changed);
    // The new list replaces the old one as a whole and is announced once; c is no longer a drive,
    // so paths inside it fall back to "/".
    drives.setList({DriveInfo {d, {}, DriveKind::Removable}});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(drives.list(), (QList<DriveInfo> {DriveInfo {d, {}, DriveKind::Removable}}));
    QCOMPARE(drives.driveOf(c + QLatin1String("/x")), QStringLiteral("/"));

    // A list read from the mount table follows the mount table alone.
    Drives live;
    QSignalSpy liveChanged(&live, &Drives::changed);
    const QList<DriveInfo> mounted = live.list();
    // setList() has no effect on such an object: no signal is sent and the list stays equal to the
    // one read before.
    live.setList({DriveInfo {d, {}, DriveKind::Fixed}});
    QCOMPARE(liveChanged.size(), 0);
    QCOMPARE(live.list(), mounted);
}

void DrivesTest::watchesTheMountTable()
{
    // A RAM filesystem whose source looks like a share counts as a network drive wherever
    // it is mounted, so a test can plug one in inside its own folder.
    TestDir dir;
    if (::geteuid() != 0 || !dir.path().startsWith(QLatin1String("/tmp/")))
        QSKIP("needs root and a test folder under /tmp to mount a volume");
    // The space makes the kernel write \040 in the mount table, so the drive is found below only
    // if the escape is decoded on the way.
    const QString point = dir.makeDir(QStringLiteral("net share"));
    // The mount calls take bytes in the file system's encoding. The guard below captures this
    // array by reference, so it must be declared before the guard.
    const QByteArray encoded = QFile::encodeName(point);
    Drives live;
    // The object and the spy exist before the mount is made, so the change happens while they are
    // watching.
    QSignalSpy changed(&live, &Drives::changed);
    if (::mount("//brindlewick/test", encoded.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        QSKIP("mounting is not allowed here");
    // If a check fails, this still removes the mount, and does so before `dir` is destroyed, since
    // locals go in reverse order. MNT_DETACH works even while the volume is in use.
    auto unmount = qScopeGuard([&encoded] { ::umount2(encoded.constData(), MNT_DETACH); });
    auto isListed = [&point, &live] {
        const QList<DriveInfo> drives = live.list();
        return std::any_of(
            drives.begin(), drives.end(), [&point](const DriveInfo &d) { return d.root == point; });
    };
    // Polling runs the event loop, which lets the change notice arrive; a single check right after
    // mount() could come too early.
    QTRY_VERIFY(isListed());
    QVERIFY(changed.size() >= 1);
    QCOMPARE(live.driveOf(point + QLatin1String("/x")), point);
    // From here the test unmounts by itself, so the guard must not do it a second time.
    unmount.dismiss();
    QCOMPARE(::umount2(encoded.constData(), 0), 0);
    // Unplugging has to be noticed just as plugging in was: the drive must leave the list without
    // a new Drives object.
    QTRY_VERIFY(!isListed());
}

BRINDLEWICK_TEST_MAIN(DrivesTest)
#include "tst_drives.moc"
