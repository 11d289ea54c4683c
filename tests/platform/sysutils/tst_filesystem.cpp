#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileSystem.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/SlowFolder.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <sys/mount.h>
#include <vector>

// The platform layer's rename, delete, same-file test and copy of contents, on real files.
class TestFileSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void renameToFreeName();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void renameOfMissingFile();
    void renameAcrossFilesystemsKeepsDatesAndMode();
    void renameAcrossFilesystemsNeverReplaces();
    void deleteFile_data();
    void deleteFile();
    void sameFile_data();
    void sameFile();
    void copyReplacesInPlaceForHardLinks();
    void copyThroughSymbolicLinkKeepsTheLink();
    void copyFailingPartWay_data();
    void copyFailingPartWay();
    void copyOntoFullDisk_data();
    void copyOntoFullDisk();
    void copyBetweenFilesystems_data();
    void copyBetweenFilesystems();
    void permissionCasesAsNonRoot();
};

namespace {

using namespace TestFiles;

// Makes contents in which a lost, repeated or swapped block shows. The first term alone repeats
// every 256 bytes, so all blocks of 8192 would look alike; the second adds one more every 4099
// bytes. Byte 0 is 0, while byte 8192 is 1: its first term is 0 modulo 256 and 8192 / 4099 gives
// 1.
QByteArray bytesOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4099) & 0xFF);
    return bytes;
}

// Hands the copy a buffer much smaller than most sources here: 20000 bytes are two full buffers of
// 8192 and a rest of 3616, so both the full rounds and the short last one are covered.
void copyWithBuffer(const QString &source, const QString &destination)
{
    std::vector<char> buffer(8192);
    copyFileContents(source, destination, buffer);
}

// A folder on another filesystem than the test folder, or none.
} // namespace

// renameFile answers 0 for success or an errno value for failure; it does not raise as the copy
// does. Source and destination lie in different folders, so this is a move as well as a new name.
void TestFileSystem::renameToFreeName()
{
    TestDir dir;
    const QString from = dir.makeFile(QStringLiteral("a/pic.bmp"), "bytes");
    const QString to = dir.makeDir(QStringLiteral("b")) + QStringLiteral("/other.bmp");
    QCOMPARE(renameFile(from, to), 0);
    QVERIFY(!QFileInfo::exists(from));
    QCOMPARE(contents(to), QByteArray("bytes"));
}

void TestFileSystem::renameNeverReplaces_data()
{
    QTest::addColumn<bool>("destinationIsFolder");
    QTest::addColumn<bool>("hardLinkInOtherCase");
    QTest::newRow("onto a file") << false << false;
    QTest::newRow("onto a folder") << true << false;
    // Here case counts: the other spelling is another name of the file, not the same one.
    QTest::newRow("onto a hard link spelled in other case") << false << true;
}

// Each refusal must give EEXIST and leave both sides untouched. A plain rename(2) would not do: it
// silently replaces an existing file.
void TestFileSystem::renameNeverReplaces()
{
    QFETCH(bool, destinationIsFolder);
    QFETCH(bool, hardLinkInOtherCase);
    TestDir dir;
    const QString from = dir.makeFile(QStringLiteral("pic.bmp"), "source");
    if (hardLinkInOtherCase) {
        const QString to = dir.path(QStringLiteral("PIC.bmp"));
        QVERIFY(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
        // For two names of one inode rename(2) does nothing and reports success, so a 0 here would
        // tell the caller of a rename that never happened.
        QCOMPARE(renameFile(from, to), EEXIST);
        QCOMPARE(contents(from), QByteArray("source"));
        QVERIFY(isSameFile(from, to));
        return;
    }
    const QString to = destinationIsFolder ? dir.makeDir(QStringLiteral("taken"))
                                           : dir.makeFile(QStringLiteral("taken"), "destination");
    QCOMPARE(renameFile(from, to), EEXIST);
    QCOMPARE(contents(from), QByteArray("source"));
    if (destinationIsFolder)
        QVERIFY(QFileInfo(to).isDir());
    else
        QCOMPARE(contents(to), QByteArray("destination"));
    // A file renamed to its own name counts as a taken destination too, although rename(2) would
    // answer 0.
    QCOMPARE(renameFile(from, from), EEXIST);
    QCOMPARE(contents(from), QByteArray("source"));
}

void TestFileSystem::renameOfMissingFile()
{
    TestDir dir;
    QCOMPARE(renameFile(dir.path(QStringLiteral("gone")), dir.path(QStringLiteral("there"))), ENOENT);
    QVERIFY(!QFileInfo::exists(dir.path(QStringLiteral("there"))));
}

// The kernel cannot rename between two filesystems (EXDEV), so the bytes have to be copied and the
// source removed. What a real rename keeps by itself, the date and the mode, must then be carried
// over, and that is what is checked here.
void TestFileSystem::renameAcrossFilesystemsKeepsDatesAndMode()
{
    if (!PrivateMountRun::runsHere())
        return;
    TestDir dir;
    const QString memory = dir.makeDir(QStringLiteral("memory"));
    // Declared after dir, so it is destroyed before the folder it is mounted on.
    const PrivateMountRun::RamDisk disk(memory);
    QVERIFY(disk.isMounted());
    const QByteArray bytes = bytesOf(300000);
    const QString from = memory + QStringLiteral("/pic.jpg");
    {
        QFile file(from);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // The date is set after the write, because writing sets the modification time to now. A
        // day in 2003 cannot be mistaken for the time of the copy.
        QVERIFY(file.setFileTime(
            QDateTime(QDate(2003, 3, 3), QTime(3, 3, 3)), QFileDevice::FileModificationTime));
    }
    // The source is read-only before the move and must still go away at the end. deleteFile
    // refuses such a file, so the move cannot simply follow its rule.
    makeReadOnly(from);
    const QString to = dir.path(QStringLiteral("pic.jpg"));
    QCOMPARE(renameFile(from, to), 0);
    QVERIFY(!QFileInfo::exists(from));
    QVERIFY(contents(to) == bytes);
    QCOMPARE(QFileInfo(to).lastModified(), QDateTime(QDate(2003, 3, 3), QTime(3, 3, 3)));
    QVERIFY(isReadOnlyFile(to));
}

// Across filesystems the contents are copied, so the refusal to replace must hold on that path as
// well and not only where the kernel does the renaming.
void TestFileSystem::renameAcrossFilesystemsNeverReplaces()
{
    if (!PrivateMountRun::runsHere())
        return;
    TestDir dir;
    const QString memory = dir.makeDir(QStringLiteral("memory"));
    const PrivateMountRun::RamDisk disk(memory);
    QVERIFY(disk.isMounted());
    const QString from = memory + QStringLiteral("/pic.jpg");
    {
        QFile file(from);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("source") == 6);
    }
    const QString to = dir.makeFile(QStringLiteral("pic.jpg"), "destination");
    QCOMPARE(renameFile(from, to), EEXIST);
    QCOMPARE(contents(from), QByteArray("source"));
    QCOMPARE(contents(to), QByteArray("destination"));
}

// Unlinking on Linux asks for rights on the folder, not on the file, so the refusal of a read-only
// file is a rule of deleteFile itself. The rule looks at the name given: a link to a read-only
// file may go, because only the link is removed.
void TestFileSystem::deleteFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("writable file") << QStringLiteral("plain.bmp") << true;
    QTest::newRow("read-only file") << QStringLiteral("locked.bmp") << false;
    QTest::newRow("missing file") << QStringLiteral("missing.bmp") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("link to a read-only file") << QStringLiteral("link.bmp") << true;
}

void TestFileSystem::deleteFile()
{
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    TestDir dir;
    dir.makeFile(QStringLiteral("plain.bmp"), "x");
    const QString locked = dir.makeFile(QStringLiteral("locked.bmp"), "x");
    makeReadOnly(locked);
    dir.makeDir(QStringLiteral("folder"));
    QVERIFY(QFile::link(locked, dir.path(QStringLiteral("link.bmp"))));
    const QString path = dir.path(name);
    // The leading :: is needed: inside this class the plain name finds the test slot, which takes
    // no arguments, and hides the function under test.
    QCOMPARE(::deleteFile(path), deleted);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well to be sure that the name itself has disappeared.
    if (deleted)
        QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    QCOMPARE(contents(locked), QByteArray("x"));
    QVERIFY(QFileInfo(dir.path(QStringLiteral("folder"))).isDir());
}

// Identity counts, not contents: the copy holds the same single byte and is still another file. A
// missing file equals nothing and is answered with false, not with an error.
void TestFileSystem::sameFile_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");
    QTest::newRow("itself") << QStringLiteral("pic.bmp") << true;
    QTest::newRow("other spelling") << QStringLiteral("sub/../pic.bmp") << true;
    QTest::newRow("hard link") << QStringLiteral("hard.bmp") << true;
    QTest::newRow("symbolic link") << QStringLiteral("soft.bmp") << true;
    QTest::newRow("copy") << QStringLiteral("copy.bmp") << false;
    QTest::newRow("missing") << QStringLiteral("missing.bmp") << false;
}

void TestFileSystem::sameFile()
{
    QFETCH(QString, other);
    QFETCH(bool, same);
    TestDir dir;
    const QString picture = dir.makeFile(QStringLiteral("pic.bmp"), "x");
    // The folder must exist for the spelling sub/../pic.bmp to resolve.
    dir.makeDir(QStringLiteral("sub"));
    dir.makeFile(QStringLiteral("copy.bmp"), "x");
    QVERIFY(::link(QFile::encodeName(picture).constData(),
                QFile::encodeName(dir.path(QStringLiteral("hard.bmp"))).constData())
        == 0);
    QVERIFY(QFile::link(picture, dir.path(QStringLiteral("soft.bmp"))));
    QCOMPARE(isSameFile(picture, dir.path(other)), same);
}

// Replacing the destination by renaming a new file over it would leave the alias on the old inode
// with the old contents. The two names must still be one file after the copy.
void TestFileSystem::copyReplacesInPlaceForHardLinks()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("new.bmp"), bytesOf(20000));
    const QString destination = dir.makeFile(QStringLiteral("old.bmp"), "old");
    const QString alias = dir.path(QStringLiteral("alias.bmp"));
    QVERIFY(::link(QFile::encodeName(destination).constData(), QFile::encodeName(alias).constData()) == 0);
    copyWithBuffer(source, destination);
    QVERIFY(contents(destination) == bytesOf(20000));
    QVERIFY(isSameFile(destination, alias));
}

// The copy must write to the file the link reaches. Renaming a new file over the link would leave
// the target old and turn the link into a plain file.
void TestFileSystem::copyThroughSymbolicLinkKeepsTheLink()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("new.bmp"), bytesOf(30000));
    const QString target = dir.makeFile(QStringLiteral("elsewhere/old.bmp"), "old");
    const QString link = dir.path(QStringLiteral("link.bmp"));
    QVERIFY(QFile::link(target, link));
    copyWithBuffer(source, link);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(contents(target) == bytesOf(30000));
}

void TestFileSystem::copyFailingPartWay_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("kind");
    QTest::newRow("new destination is removed") << false << QStringLiteral("plain");
    QTest::newRow("existing destination keeps its contents") << true << QStringLiteral("plain");
    QTest::newRow("255-byte name keeps its contents") << true << QStringLiteral("long name");
    QTest::newRow("hard-linked destination keeps its contents") << true << QStringLiteral("hard link");
    QTest::newRow("symbolic link's target keeps its contents") << true << QStringLiteral("symbolic link");
}

// Stops a copy with a file size limit and checks that folder listings, old contents and links are
// as before. Without an existing destination the unchanged listing is what proves that the partial
// file was removed.
void TestFileSystem::copyFailingPartWay()
{
    QFETCH(bool, existing);
    QFETCH(QString, kind);
    TestDir dir;
    // 2097157 bytes against a limit of 524288, so the copy breaks off about a quarter of the way.
    const QByteArray bytes = bytesOf(2 * 1024 * 1024 + 5);
    const QString source = dir.makeFile(QStringLiteral("big.bmp"), bytes);
    // 251 letters and the four of ".bmp" make 255, the longest name common Linux filesystems take,
    // which leaves no room for a suffix on a temporary name.
    const QString name = kind == QLatin1String("long name")
        ? QString(251, QLatin1Char('c')) + QStringLiteral(".bmp")
        : QStringLiteral("copy.bmp");
    const QString destination = dir.path(name);
    QString holder = destination; // the file that carries the contents
    if (kind == QLatin1String("symbolic link")) {
        holder = dir.makeFile(QStringLiteral("elsewhere/target.bmp"), "former contents");
        QVERIFY(QFile::link(holder, destination));
    } else if (existing) {
        dir.makeFile(name, "former contents");
    }
    if (kind == QLatin1String("hard link"))
        QVERIFY(::link(QFile::encodeName(destination).constData(),
                    QFile::encodeName(dir.path(QStringLiteral("alias.bmp"))).constData())
            == 0);
    // Hidden entries are listed too, so that a leftover temporary file with a leading dot is
    // noticed.
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // In the rows without this folder both listings are empty and the later comparison holds
    // trivially.
    const QStringList beforeElsewhere
        = QDir(dir.path(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden);
    try {
        // Lives inside the try block, so it is destroyed before the handler runs and the checks
        // below work without the limit.
        FileSizeLimit full(512 * 1024);
        copyWithBuffer(source, destination);
        QFAIL("the copy went past the size limit");
    } catch (const EInOutError &error) {
        QCOMPARE(error.errorCode(), EFBIG);
        QCOMPARE(error.message(), QStringLiteral("Le fichier est trop volumineux : ") + destination);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(
        QDir(dir.path(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden), beforeElsewhere);
    if (existing)
        QCOMPARE(contents(holder), QByteArray("former contents"));
    if (kind == QLatin1String("hard link"))
        QVERIFY(isSameFile(destination, dir.path(QStringLiteral("alias.bmp"))));
    if (kind == QLatin1String("symbolic link"))
        QVERIFY(QFileInfo(destination).isSymLink());
    QVERIFY(contents(source) == bytes);
}

void TestFileSystem::copyOntoFullDisk_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new destination is removed") << false;
    QTest::newRow("existing destination keeps its contents") << true;
}

// Fills a 1 MiB disk with a 3 MiB source, which lies outside that disk so that it takes none of
// its room. The old file of 100000 bytes is made after the mount, so it lies on the small disk
// itself.
void TestFileSystem::copyOntoFullDisk()
{
    QFETCH(bool, existing);
    if (!PrivateMountRun::runsHere())
        return;
    TestDir dir;
    PrivateMountRun::RamDisk disk(dir.makeDir(QStringLiteral("small")), "1m");
    QVERIFY2(disk.isMounted(), "no small filesystem could be mounted in the private namespace");
    const QByteArray bytes = bytesOf(3 * 1024 * 1024);
    const QString source = dir.makeFile(QStringLiteral("big.bmp"), bytes);
    const QString destination = dir.path(QStringLiteral("small/copy.bmp"));
    if (existing)
        dir.makeFile(QStringLiteral("small/copy.bmp"), bytesOf(100000));
    const QStringList before = QDir(dir.path(QStringLiteral("small"))).entryList(QDir::Files | QDir::Hidden);
    const auto error = errorFrom<EInOutError>([&] { copyWithBuffer(source, destination); });
    QVERIFY2(error, "the copy fitted on a full disk");
    QCOMPARE(error->errorCode(), ENOSPC);
    QCOMPARE(error->message(), QStringLiteral("Espace insuffisant sur le disque : ") + destination);
    QCOMPARE(QDir(dir.path(QStringLiteral("small"))).entryList(QDir::Files | QDir::Hidden), before);
    if (existing)
        QVERIFY(contents(destination) == bytesOf(100000));
    QVERIFY(contents(source) == bytes);
}

void TestFileSystem::copyBetweenFilesystems_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("cancelled");
    for (const char *target : {"same disk", "RAM disk", "FUSE volume"}) {
        QTest::newRow(target) << QString::fromLatin1(target) << false;
        QTest::newRow((QByteArray(target) + " cancelled").constData()) << QString::fromLatin1(target) << true;
    }
}

// Whichever way the kernel moves the bytes (within one filesystem, or between two, where it
// refuses copy_file_range), the copy is whole, its progress is told as it goes, and a cancel at
// a report leaves no trace of it.
void TestFileSystem::copyBetweenFilesystems()
{
    QFETCH(QString, target);
    QFETCH(bool, cancelled);
    if (target != QLatin1String("same disk") && !PrivateMountRun::runsHere())
        return;
    TestDir dir;
    const QByteArray bytes = bytesOf(20 * 1024 * 1024 + 7);
    const QString source = dir.makeFile(QStringLiteral("big.bmp"), bytes);
    QString folder = dir.makeDir(QStringLiteral("target"));
    std::unique_ptr<PrivateMountRun::RamDisk> disk;
    std::unique_ptr<SlowFolder> fuse;
    if (target != QLatin1String("same disk")) {
        disk = std::make_unique<PrivateMountRun::RamDisk>(folder, "64m");
        QVERIFY(disk->isMounted());
    }
    if (target == QLatin1String("FUSE volume")) {
        fuse = std::make_unique<SlowFolder>(folder, dir.path(QStringLiteral("share")), 0);
        QVERIFY2(fuse->isMounted(), qPrintable(fuse->output()));
        folder = fuse->root();
    }
    const QString destination = folder + QStringLiteral("/copy.bmp");
    QList<qint64> reports;
    const CopyProgress progress = [&](qint64 done, qint64 total) {
        QCOMPARE_LE(done, total);
        reports.append(done);
        if (cancelled)
            throw std::runtime_error("Annuler");
    };
    std::vector<char> buffer(8192);
    try {
        copyFileContents(source, destination, buffer, progress);
        QVERIFY(!cancelled);
    } catch (const std::runtime_error &) {
        QVERIFY(cancelled);
    }
    if (cancelled) {
        QCOMPARE(reports.size(), 1);
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    } else {
        QVERIFY2(reports.size() >= 2, qPrintable(QString::number(reports.size())));
        QVERIFY(std::is_sorted(reports.cbegin(), reports.cend()));
        QVERIFY(contents(destination) == bytes);
    }
    QVERIFY(contents(source) == bytes);
}

// The small disk is mounted in a namespace of its own, never in the machine's mount table.
void TestFileSystem::permissionCasesAsNonRoot()
{
    if (!NobodyRun::isRoot())
        QSKIP("already running without root's rights");
    // Mode bits do not hold root back, so these cases show their refusals fully only to an
    // ordinary user. The strings are names of slots above and must follow when a slot is renamed.
    NobodyRun::verifyAsNobody({QStringLiteral("deleteFile"), QStringLiteral("renameNeverReplaces"),
        QStringLiteral("renameAcrossFilesystemsKeepsDatesAndMode"), QStringLiteral("copyFailingPartWay")});
}

BRINDLEWICK_TEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
