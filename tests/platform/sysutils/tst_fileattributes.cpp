// Attribute bits of single files and the case rules of the volume holding them.

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/VolumeInfo.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

// Makes small files, a folder, a link and a FIFO with chosen names and modes, then checks the bits
// that FileGetAttr and isReadOnlyFile derive from them. The bits add up in one int, and -1 stands
// for a path that does not exist. The last three tests ask volumeCase about a disk folder, a
// missing path and /proc. The tests share one folder that lives as long as the object, so each
// entry made in it needs a name of its own.
class FileAttributesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attributes_data();
    void attributes();
    void trailingSlashOnFolder();
    void missingIsMinusOne();
    void readOnlyAlsoForRoot();
    void readOnlyFollowsLinks();
    void volumeCaseOfTestFolder();
    void volumeCaseOfMissingPath();
    void volumeCaseOfProc();

private:
    TestDir m_dir;
};

void FileAttributesTest::attributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<int>("expected");
    // Qt's permission values give owner, user, group and others one hex digit each, with 4 for
    // read and 2 for write: 0x6600 is read and write for owner and user, 0x4444 is read for
    // everybody.
    const int rw = 0x6600;
    const int r = 0x4444;
    QTest::newRow("plain file") << "plain.bmp" << rw << 0;
    QTest::newRow("read-only file") << "ro.bmp" << r << faReadOnly;
    // Group and others may write here, yet the file counts as read-only: the owner's write bit
    // decides.
    QTest::newRow("group may write, owner not") << "grp.bmp" << (0x4000 | 0x0022) << faReadOnly;
    QTest::newRow("hidden file") << ".dot.jpg" << rw << faHidden;
    QTest::newRow("hidden read-only") << ".both.jpg" << r << (faHidden | faReadOnly);
    QTest::newRow("dots inside are not hidden") << "a.b.c" << rw << 0;
}

void FileAttributesTest::attributes()
{
    QFETCH(QString, name);
    QFETCH(int, permissions);
    QFETCH(int, expected);
    const QString file = m_dir.makeFile(name, "x");
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(permissions)));
    QCOMPARE(FileGetAttr(file), expected);
    QCOMPARE(isReadOnlyFile(file), bool(expected & faReadOnly));
}

void FileAttributesTest::trailingSlashOnFolder()
{
    const QString folder = m_dir.makeDir(QStringLiteral(".secret"));
    QCOMPARE(FileGetAttr(folder), faDirectory | faHidden);
    QCOMPARE(FileGetAttr(folder + QLatin1String("/")), faDirectory | faHidden);
    const QString fifo = m_dir.path(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QCOMPARE(FileGetAttr(fifo), faSysFile);
}

void FileAttributesTest::missingIsMinusOne()
{
    QCOMPARE(FileGetAttr(m_dir.path(QStringLiteral("missing"))), -1);
    QCOMPARE(FileGetAttr(QString()), -1);
    // -1 has every bit set, so masking it with faReadOnly without a check first would call a
    // missing file read-only.
    QVERIFY(!isReadOnlyFile(m_dir.path(QStringLiteral("missing"))));
}

void FileAttributesTest::readOnlyAlsoForRoot()
{
    // access(W_OK) says yes for root; the bit must come from the mode alone.
    const QString file = m_dir.makeFile(QStringLiteral("0444.jpg"), "x");
    QVERIFY(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(isReadOnlyFile(file));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(!isReadOnlyFile(file));
}

void FileAttributesTest::readOnlyFollowsLinks()
{
    const QString target = m_dir.makeFile(QStringLiteral("target.gif"), "x");
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
    const QString link = m_dir.path(QStringLiteral("link.gif"));
    QVERIFY(QFile::link(target, link));
    // A symbolic link on Linux has mode 0777 itself, so the read-only bit can only come from the
    // target.
    QVERIFY(isReadOnlyFile(link));
    QCOMPARE(FileGetAttr(link), faReadOnly);
}

void FileAttributesTest::volumeCaseOfTestFolder()
{
    // The test folders live on the machine's own Linux filesystem.
    const VolumeCase volume = volumeCase(m_dir.path());
    QVERIFY(volume.preservesCase);
    QVERIFY(volume.caseSensitive);
}

void FileAttributesTest::volumeCaseOfMissingPath()
{
    const VolumeCase volume = volumeCase(m_dir.path(QStringLiteral("missing/folder")));
    // Both flags false means no answer; a volume that ignores case but keeps the spelling would
    // still set preservesCase.
    QVERIFY(!volume.preservesCase);
    QVERIFY(!volume.caseSensitive);
}

void FileAttributesTest::volumeCaseOfProc()
{
    // No file can be created in /proc, so the answer cannot depend on writing a probe file there.
    const VolumeCase volume = volumeCase(QStringLiteral("/proc"));
    QVERIFY(volume.preservesCase && volume.caseSensitive);
}

BRINDLEWICK_TEST_MAIN(FileAttributesTest)
#include "tst_fileattributes.moc"
