// Telling file systems by their real type: FUSE volumes named by their mount, DOS bits read
// only where the volume keeps them, and the delaying passthrough the slow-volume tests use.

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FindFiles.h"
#include "platform/sysutils/HostAttributes.h"
#include "platform/sysutils/VolumeInfo.h"
#include "tests/support/FatVolume.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/SlowFolder.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(FileSystemKind)
Q_DECLARE_METATYPE(AttributeSource)

namespace {

constexpr long FuseMagic = 0x65735546;
constexpr long Ntfs3Magic = 0x7366746e;
constexpr long NtfsLegacyMagic = 0x5346544e;
constexpr long Ext4Magic = EXT4_SUPER_MAGIC;

AttributeSource sourceOfFolder(const QString &folder)
{
    const int fd = ::open(FileNames::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const AttributeSource source = folderAttributeSource(fd);
    if (fd >= 0)
        ::close(fd);
    return source;
}

} // namespace

class VolumeKindsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir = std::make_unique<TestDir>(); }
    void cleanup() { m_dir.reset(); }
    void kinds_data();
    void kinds();
    void fuseVolumeCostsNoAttributeCallPerEntry();
    void fatCardKeepsNoReadableDosBits();
    void slowFolderDelaysAndStops();

private:
    QString makeFiles(const QString &name, int count) const;
    std::unique_ptr<TestDir> m_dir;
};

QString VolumeKindsTest::makeFiles(const QString &name, int count) const
{
    for (int i = 0; i < count; ++i)
        m_dir->makeFile(name + QStringLiteral("/p%1.jpg").arg(i), "picture");
    return m_dir->path() + QLatin1Char('/') + name;
}

void VolumeKindsTest::kinds_data()
{
    QTest::addColumn<long>("magic");
    QTest::addColumn<QString>("type");
    QTest::addColumn<FileSystemKind>("kind");
    QTest::addColumn<AttributeSource>("source");
    // Device 0:0 has no udev record, as a FUSE volume whose driver the system cannot name.
    QTest::newRow("ext4") << Ext4Magic << "ext4" << FileSystemKind::Other << AttributeSource::Mode;
    QTest::newRow("vfat") << long(MSDOS_SUPER_MAGIC) << "vfat" << FileSystemKind::Fat
                          << AttributeSource::FatIoctl;
    QTest::newRow("msdos") << long(MSDOS_SUPER_MAGIC) << "msdos" << FileSystemKind::Msdos
                           << AttributeSource::FatIoctl;
    QTest::newRow("ntfs3") << Ntfs3Magic << "ntfs3" << FileSystemKind::Ntfs << AttributeSource::NtfsXattr;
    QTest::newRow("ntfs3 as ntfs") << Ntfs3Magic << "ntfs" << FileSystemKind::Ntfs
                                   << AttributeSource::NtfsXattr;
    QTest::newRow("old ntfs driver") << NtfsLegacyMagic << "ntfs" << FileSystemKind::NtfsLegacy
                                     << AttributeSource::Mode;
    QTest::newRow("sshfs") << FuseMagic << "fuse.sshfs" << FileSystemKind::FuseOther << AttributeSource::Mode;
    QTest::newRow("fusefat") << FuseMagic << "fuse.fusefat" << FileSystemKind::FuseFat
                             << AttributeSource::Mode;
    QTest::newRow("ntfs-3g named") << FuseMagic << "fuseblk.ntfs-3g" << FileSystemKind::Ntfs
                                   << AttributeSource::NtfsXattr;
    QTest::newRow("ntfs-3g on an image")
        << FuseMagic << "fuse.ntfs-3g" << FileSystemKind::Ntfs << AttributeSource::NtfsXattr;
    QTest::newRow("exfat-fuse named")
        << FuseMagic << "fuseblk.exfat" << FileSystemKind::Exfat << AttributeSource::Mode;
    QTest::newRow("bare fuseblk") << FuseMagic << "fuseblk" << FileSystemKind::FuseBlock
                                  << AttributeSource::NtfsXattr;
    QTest::newRow("bare fuse") << FuseMagic << "fuse" << FileSystemKind::FuseOther << AttributeSource::Mode;
}

// Each type reads the attributes its driver keeps, and nothing where it keeps none.
void VolumeKindsTest::kinds()
{
    QFETCH(long, magic);
    QFETCH(QString, type);
    QFETCH(FileSystemKind, kind);
    QFETCH(AttributeSource, source);
    QCOMPARE(fileSystemKindOf(magic, type, 0, 0), kind);
    QCOMPARE(attributeSourceOf(kind), source);
}

// A listing and the attributes of single files on a FUSE volume that is not NTFS (here the
// passthrough over a RAM disk) never ask the volume for extended attributes: one getxattr per
// entry, on a share, is a round trip per picture.
void VolumeKindsTest::fuseVolumeCostsNoAttributeCallPerEntry()
{
    if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
        QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
    if (!PrivateMountRun::runsHere())
        return;
    const QString ram = m_dir->path() + QStringLiteral("/ram");
    QVERIFY(QDir().mkpath(ram));
    PrivateMountRun::RamDisk disk(ram);
    QVERIFY(disk.isMounted());
    constexpr int Count = 40;
    for (int i = 0; i < Count; ++i) {
        QFile file(ram + QStringLiteral("/p%1.jpg").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picture") == 7);
    }
    SlowFolder slow(ram, m_dir->path() + QStringLiteral("/share"), 0);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));
    QCOMPARE(fileSystemKindOfPath(slow.root()), FileSystemKind::FuseOther);
    QCOMPARE(volumeCase(slow.root()).caseSensitive, true);

    const QList<FoundEntry> entries = findEntries(slow.root(), FindDetail::Full);
    QCOMPARE(entries.size(), Count);
    FolderScan scan(slow.root());
    QVERIFY(scan.next());
    QVERIFY(!scan.volumeKeepsDosBits());
    const int attributes = FileGetAttr(slow.root() + QStringLiteral("/p0.jpg"));
    QVERIFY(attributes >= 0 && !(attributes & faDirectory));
    QVERIFY(slow.calls(QStringLiteral("getattr")) >= Count); // the counts are read for real
    QCOMPARE(slow.calls(QStringLiteral("getxattr")), 0L);
    QCOMPARE(slow.calls(QStringLiteral("listxattr")), 0L);
}

// fusefat passes no ioctl through: the card is FAT for its case rules, but its DOS bits cannot
// be read there, so a listing asks for none.
void VolumeKindsTest::fatCardKeepsNoReadableDosBits()
{
    if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
        QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
    if (!PrivateMountRun::runsHere())
        return;
    FatVolume card(m_dir->path());
    QVERIFY(card.isCreated());
    QVERIFY(card.addFile(QStringLiteral("DSC_1.JPG"), "picture"));
    QString error;
    QVERIFY2(card.mount(&error), qPrintable(error));
    QCOMPARE(fileSystemKindOfPath(card.root()), FileSystemKind::FuseFat);
    QCOMPARE(sourceOfFolder(card.root()), AttributeSource::Mode);
    QCOMPARE(volumeCase(card.root()).caseSensitive, false);
    FolderScan scan(card.root());
    QVERIFY(scan.next());
    QVERIFY(!scan.volumeKeepsDosBits());
    // A RAM disk beside it keeps none either.
    const QString ram = m_dir->path() + QStringLiteral("/ram");
    QVERIFY(QDir().mkpath(ram));
    PrivateMountRun::RamDisk disk(ram);
    QVERIFY(disk.isMounted());
    QCOMPARE(fileSystemKindOfPath(ram), FileSystemKind::Other);
    QCOMPARE(sourceOfFolder(ram), AttributeSource::Mode);
}

// The passthrough answers each call only after its delay, counts what it answered, and, stopped,
// answers nothing until it is resumed, as a share whose server went away and came back.
void VolumeKindsTest::slowFolderDelaysAndStops()
{
    if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
        QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
    if (!PrivateMountRun::runsHere())
        return;
    constexpr int Count = 8;
    constexpr int DelayMs = 25;
    const QString source = makeFiles(QStringLiteral("source"), Count);
    SlowFolder slow(source, m_dir->path() + QStringLiteral("/share"), DelayMs);
    QVERIFY2(slow.isMounted(), qPrintable(slow.output()));

    const long before = slow.calls(QStringLiteral("getattr"));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Count; ++i) {
        struct stat st { };
        QCOMPARE(
            ::stat(QFile::encodeName(slow.root() + QStringLiteral("/p%1.jpg").arg(i)).constData(), &st), 0);
    }
    const long asked = slow.calls(QStringLiteral("getattr")) - before;
    // Every lookup reached the volume (no cache in between) and waited its delay: a bound from
    // below, which no load on the machine can break.
    QVERIFY2(asked >= Count, qPrintable(QString::number(asked)));
    QVERIFY2(clock.elapsed() >= Count * DelayMs, qPrintable(QString::number(clock.elapsed())));

    slow.stop();
    std::atomic<bool> answered = false;
    const QByteArray path = QFile::encodeName(slow.root() + QStringLiteral("/p0.jpg"));
    std::thread asker([&] {
        struct stat st { };
        ::stat(path.constData(), &st);
        answered = true;
    });
    QTest::qWait(4 * DelayMs); // what must not happen: the stat must still wait after this long
    const bool answeredWhileStopped = answered;
    slow.resume();
    QTRY_VERIFY(answered.load());
    asker.join();
    QVERIFY(!answeredWhileStopped);
}

BRINDLEWICK_TEST_MAIN(VolumeKindsTest)
#include "tst_volumekinds.moc"
