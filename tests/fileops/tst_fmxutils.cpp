/*
 * Checks copying, moving and attribute queries by running them on real files in a temporary folder
 * and reading back bytes, dates, permissions and error texts. Test functions build their own
 * TestDir, so they share no files, and several take their cases from a partner function that fills
 * a table of rows. Expected failures are caught by type, and the files on both sides are then
 * checked for damage. Moves between filesystems need a RAM disk mounted inside the test folder,
 * and a progress callback lets a test interfere half-way through a copy. The last test repeats the
 * cases that depend on permissions without root's rights.
 */
#include "fileops/FmxUtils.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/FileAttributes.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <cstdio>
#include <utility>

// The copy, move and attribute routines of the file commands, on real files.
class TestFmxUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls the private slots in the order declared here. A slot whose name ends in _data is
    // not a test: it fills the rows for the slot of the same name without the ending, which then
    // runs once per row.
    void copyGivesSameBytes_data();
    void copyGivesSameBytes();
    void copyReplacesExistingFile();
    void copyOntoReadOnlyFileIsRefused();
    void copyOntoItselfIsRefused_data();
    void copyOntoItselfIsRefused();
    void copyOfMissingSourceCreatesNothing();
    void copyToUnusableDestination_data();
    void copyToUnusableDestination();
    void copyBearsItsOwnDatesAndAttributes();
    void relativeNamesResolveAgainstWorkingFolder();
    void copyOnFullDiskLeavesNoHalfFile();
    void moveToFreeName_data();
    void moveToFreeName();
    void moveOntoExistingNameCopiesAndKeepsSource();
    void moveOfReadOnlySourceOntoExistingNameIsRefused();
    void moveOfMissingSourceIsRefused();
    void moveOntoOwnNameKeepsTheFile();
    void moveAcrossFilesystemsRemovesSource();
    void moveOfFileChangedDuringCopyKeepsBoth_data();
    void moveOfFileChangedDuringCopyKeepsBoth();
    void fileHasAttribute_data();
    void fileHasAttribute();
    void permissionCasesAsNonRoot();
};

namespace {

using namespace TestFiles;

// Bytes that differ from position to position, so that a shifted or repeated chunk shows.
QByteArray patternBytes(qsizetype size, quint32 seed = 1)
{
    // The buffer starts uninitialised, which is fine because the loop writes each position. A size
    // of 0 skips the loop and gives an empty array.
    QByteArray bytes(size, Qt::Uninitialized);
    // The same seed and size give the same bytes again, so a test can call this a second time for
    // its expected value. Unsigned arithmetic wraps around by definition, so the overflow here is
    // harmless.
    quint32 state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits of such a generator repeat after very
        // few steps, which would hide a shifted chunk.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// Files whose name begins with a dot: what a copy or move may have left behind.
QStringList hiddenLeftovers(const TestDir &dir)
{
    // QDir leaves out dot files unless QDir::Hidden is given. The listing covers the top folder
    // only, so tests that use this put their destination directly in it.
    return QDir(dir.path())
        .entryList(QDir::Files | QDir::Hidden)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

void TestFmxUtils::copyGivesSameBytes_data()
{
    // The column type must match both the values streamed into the rows and the type named in
    // QFETCH, or QTest aborts the run. The sizes sit around the chunk boundary, where a copy loop
    // most easily drops or repeats a piece.
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("one chunk less one") << CopyChunkSize - 1;
    QTest::newRow("one chunk") << CopyChunkSize;
    QTest::newRow("one chunk and one") << CopyChunkSize + 1;
    QTest::newRow("many chunks and a tail") << 37 * CopyChunkSize + 123;
    QTest::newRow("large") << 48 * 1024 * 1024 + 7;
}

void TestFmxUtils::copyGivesSameBytes()
{
    QFETCH(int, size);
    TestDir dir;
    const QByteArray bytes = patternBytes(size);
    const QString source = dir.makeFile(QStringLiteral("a/source.bmp"), bytes);
    const QString destination = dir.makeDir(QStringLiteral("b")) + QStringLiteral("/copy.bmp");
    CopyFileTo(source, destination);
    // Comparing sizes first makes a cut or overlong copy report its two numbers, where the byte
    // check below would only say that something differs.
    QCOMPARE(QFileInfo(destination).size(), qint64(size));
    QVERIFY(contents(destination) == bytes);
    QVERIFY(contents(source) == bytes);
}

void TestFmxUtils::copyReplacesExistingFile()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("a/pic.jpg"), patternBytes(10000, 1));
    // The old file is longer than the new one, 50000 bytes against 10000, so a copy that overwrote
    // it without cutting it would leave a tail. The different seed makes old bytes distinguishable
    // from new ones.
    const QString destination = dir.makeFile(QStringLiteral("b/pic.jpg"), patternBytes(50000, 2));
    QFile::setPermissions(
        destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The permissions are read back instead of reusing the flags set above, since Qt on Unix also
    // reports ReadUser and WriteUser for the current user. Comparing with the bare flags would
    // fail.
    const QFileDevice::Permissions permissions = QFileInfo(destination).permissions();
    CopyFileTo(source, destination);
    QCOMPARE(contents(destination), patternBytes(10000, 1));
    // The replaced file keeps its permissions, and nothing is left beside it.
    QCOMPARE(QFileInfo(destination).permissions(), permissions);
    // The list must be exactly this one name, and hidden files are included so that a temporary
    // file beside the target would show.
    QCOMPARE(QDir(dir.path(QStringLiteral("b"))).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("pic.jpg")});
}

void TestFmxUtils::copyOntoReadOnlyFileIsRefused()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("a/pic.bmp"), "new");
    const QString destination = dir.makeFile(QStringLiteral("b/pic.bmp"), "old contents");
    makeReadOnly(destination);
    const auto error = errorFrom<EFCreateError>([&] { CopyFileTo(source, destination); });
    // QVERIFY2 returns from the test when it fails, so the lines below use the error only when
    // there is one. The other tests keep this same order.
    QVERIFY2(error, "the read-only file was replaced");
    QCOMPARE(error->message(),
        QStringLiteral("Ne peut créer le fichier ") + destination + QStringLiteral(" : Accès refusé"));
    QCOMPARE(contents(destination), QByteArray("old contents"));
    QVERIFY(isReadOnlyFile(destination));
}

void TestFmxUtils::copyOntoItselfIsRefused_data()
{
    QTest::addColumn<QString>("otherName"); // relative to the folder; empty: the same name
    QTest::newRow("same name") << QString();
    // The folder sub has to exist for this row, because the system walks into it before going back
    // up. A plain comparison of the two path strings would miss that they name one file.
    QTest::newRow("same name, not normalised") << QStringLiteral("./sub/../pic.bmp");
    QTest::newRow("hard link") << QStringLiteral("link.bmp");
    QTest::newRow("symbolic link") << QStringLiteral("symlink.bmp");
}

void TestFmxUtils::copyOntoItselfIsRefused()
{
    QFETCH(QString, otherName);
    TestDir dir;
    // Spanning several chunks, the source would visibly lose data if the copy opened it for
    // writing and cut it before noticing that both names are the same file.
    const QByteArray bytes = patternBytes(3 * CopyChunkSize + 5);
    const QString source = dir.makeFile(QStringLiteral("pic.bmp"), bytes);
    dir.makeDir(QStringLiteral("sub"));
    QString destination = otherName.isEmpty() ? source : dir.path() + QLatin1Char('/') + otherName;
    // A hard link has its own path and resolves to no other name, so it can be recognised only by
    // the identity of the file behind it.
    if (otherName == QStringLiteral("link.bmp"))
        QVERIFY(
            ::link(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0);
    if (otherName == QStringLiteral("symlink.bmp"))
        QVERIFY(QFile::link(source, destination));
    const auto error = errorFrom<EFCreateError>([&] { CopyFileTo(source, destination); });
    QVERIFY2(error, "a file was copied onto itself");
    // The message carries the destination after textual cleaning: ./sub/../pic.bmp becomes pic.bmp
    // in the test folder. cleanPath does not follow links, so the symbolic link is reported under
    // its own name.
    QCOMPARE(error->message(),
        QStringLiteral("Ne peut créer le fichier ") + QDir::cleanPath(destination)
            + QStringLiteral(" : C'est le fichier source lui-même"));
    QVERIFY(contents(source) == bytes);
}

void TestFmxUtils::copyOfMissingSourceCreatesNothing()
{
    TestDir dir;
    const QString source = dir.path(QStringLiteral("sub/../missing.bmp"));
    const QString destination = dir.path(QStringLiteral("copy.bmp"));
    const auto error = errorFrom<EFOpenError>([&] { CopyFileTo(source, destination); });
    QVERIFY2(error, "a missing file was copied");
    // The source is reported exactly as it was passed, with sub/.. still in it, whereas error
    // messages about a destination show the cleaned path.
    QCOMPARE(error->message(), QStringLiteral("Ne peut ouvrir le fichier ") + source);
    QVERIFY(!QFileInfo::exists(destination));
}

void TestFmxUtils::copyToUnusableDestination_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("folder missing") << QStringLiteral("nowhere/copy.bmp");
    QTest::newRow("a folder") << QStringLiteral("folder");
    // The source file itself stands where a folder is needed, so this row also checks that the
    // failed attempt leaves it intact.
    QTest::newRow("under a file") << QStringLiteral("pic.bmp/copy.bmp");
}

void TestFmxUtils::copyToUnusableDestination()
{
    QFETCH(QString, destination);
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("pic.bmp"), "bytes");
    dir.makeDir(QStringLiteral("folder"));
    const QString target = dir.path(destination);
    QVERIFY_THROWS_EXCEPTION(EFCreateError, CopyFileTo(source, target));
    QCOMPARE(contents(source), QByteArray("bytes"));
    QVERIFY(QFileInfo(dir.path(QStringLiteral("folder"))).isDir());
}

void TestFmxUtils::copyBearsItsOwnDatesAndAttributes()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("old.bmp"), patternBytes(20000));
    const QDateTime longAgo(QDate(2001, 5, 17), QTime(10, 0));
    {
        // The date has to be set before the file becomes read-only, since a user without root's
        // rights could not open it for writing afterwards. The inner block closes the file before
        // the copy starts.
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    makeReadOnly(source);
    // Two seconds of slack allow for file times that are stored more coarsely than the clock read
    // here. The source, dated 2001, stays far on the other side of this limit.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QString destination = dir.path(QStringLiteral("new.bmp"));
    CopyFileTo(source, destination);
    QVERIFY(QFileInfo(destination).lastModified() >= before);
    QVERIFY(QFileInfo(source).lastModified() < before);
    // Normal attributes: the read-only bit of the source does not travel.
    QCOMPARE(FileHasAttribute(destination, faReadOnly), false);
}

void TestFmxUtils::relativeNamesResolveAgainstWorkingFolder()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("pic.bmp"), "bytes");
    const QString folder = dir.makeDir(QStringLiteral("current"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    // The working folder belongs to the whole process, so it must be put back even when a check
    // returns early. Being declared after dir, the guard runs before dir is destroyed, and the
    // process is no longer inside that folder by then.
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    CopyFileTo(source, QStringLiteral("copy.bmp"));
    QCOMPARE(contents(folder + QStringLiteral("/copy.bmp")), QByteArray("bytes"));
    const auto error = errorFrom<EFCreateError>(
        [&] { CopyFileTo(source, QStringLiteral("./missing/../missing/copy.bmp")); });
    QVERIFY2(error, "a copy went into a missing folder");
    QCOMPARE(error->message(),
        QStringLiteral("Ne peut créer le fichier ") + folder
            + QStringLiteral("/missing/copy.bmp : Le chemin d'accès spécifié est introuvable"));
    MoveFileTo(folder + QStringLiteral("/copy.bmp"), QStringLiteral("moved.bmp"));
    QCOMPARE(contents(folder + QStringLiteral("/moved.bmp")), QByteArray("bytes"));
}

void TestFmxUtils::copyOnFullDiskLeavesNoHalfFile()
{
    TestDir dir;
    const QByteArray bytes = patternBytes(3 * 1024 * 1024);
    // The source must be written before the limit below is set, because its 3 MiB exceed the 1 MiB
    // allowed there.
    const QString source = dir.makeFile(QStringLiteral("big.bmp"), bytes);
    const QString fresh = dir.path(QStringLiteral("fresh.bmp"));
    const QString existing = dir.makeFile(QStringLiteral("existing.bmp"), "former contents");
    {
        FileSizeLimit full(1024 * 1024);
        QVERIFY_THROWS_EXCEPTION(EInOutError, CopyFileTo(source, fresh));
        // The second copy aims at an existing file: its former contents must survive a write that
        // fails part of the way, so the old file may not be cut before the new bytes are complete.
        const auto error = errorFrom<EInOutError>([&] { CopyFileTo(source, existing); });
        QVERIFY2(error, "the copy went past the size limit");
        QCOMPARE(error->errorCode(), EFBIG);
        // Only the end of the message is compared, as the text before it describes the system
        // error. On failure the whole message is printed.
        QVERIFY2(error->message().endsWith(QStringLiteral(" : ") + existing), qPrintable(error->message()));
    }
    QVERIFY(!QFileInfo::exists(fresh));
    QCOMPARE(contents(existing), QByteArray("former contents"));
    QVERIFY(contents(source) == bytes);
    QCOMPARE(hiddenLeftovers(dir), QStringList());
}

void TestFmxUtils::moveToFreeName_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable") << false;
    QTest::newRow("read-only") << true; // the bit matters only once a rename is refused
}

void TestFmxUtils::moveToFreeName()
{
    QFETCH(bool, readOnly);
    TestDir dir;
    const QByteArray bytes = patternBytes(9000);
    const QString source = dir.makeFile(QStringLiteral("a/pic.gif"), bytes);
    if (readOnly)
        makeReadOnly(source);
    // Both folders lie in the same test folder, so a rename suffices. It needs write access to the
    // folders and not to the file, which is why the read-only row succeeds too.
    const QString destination = dir.makeDir(QStringLiteral("b")) + QStringLiteral("/pic.gif");
    MoveFileTo(source, destination);
    QVERIFY(!QFileInfo::exists(source));
    QVERIFY(contents(destination) == bytes);
    // A moved file keeps its read-only bit, unlike a copied one, which starts with normal
    // attributes.
    QCOMPARE(FileHasAttribute(destination, faReadOnly), readOnly);
}

void TestFmxUtils::moveOntoExistingNameCopiesAndKeepsSource()
{
    TestDir dir;
    const QByteArray bytes = patternBytes(CopyChunkSize + 1);
    const QString source = dir.makeFile(QStringLiteral("a/pic.ico"), bytes);
    const QString destination = dir.makeFile(QStringLiteral("b/pic.ico"), "other picture");
    MoveFileTo(source, destination);
    QVERIFY(contents(destination) == bytes);
    // Here a move is not a full move: when the destination name is taken, the bytes replace the
    // old file but the source stays. Callers cannot take a return without error as proof that the
    // source is gone.
    QVERIFY(contents(source) == bytes);
}

void TestFmxUtils::moveOfReadOnlySourceOntoExistingNameIsRefused()
{
    TestDir dir;
    const QString source = dir.makeFile(QStringLiteral("a/pic.ico"), "source");
    const QString destination = dir.makeFile(QStringLiteral("b/pic.ico"), "destination");
    makeReadOnly(source);
    // The same read-only source moves without trouble to a free name. It is refused here because
    // the name is taken, and neither file may change.
    const auto error = errorFrom<EFCantMove>([&] { MoveFileTo(source, destination); });
    QVERIFY2(error, "a read-only file was moved onto an existing name");
    QCOMPARE(error->message(), QStringLiteral("Cannot move file ") + source);
    QCOMPARE(contents(source), QByteArray("source"));
    QCOMPARE(contents(destination), QByteArray("destination"));
}

void TestFmxUtils::moveOfMissingSourceIsRefused()
{
    TestDir dir;
    const QString source = dir.path(QStringLiteral("gone.bmp"));
    const QString destination = dir.path(QStringLiteral("there.bmp"));
    // A missing source gives EFCantMove from a move, but EFOpenError from a copy, so handlers for
    // the two commands need different types.
    const auto error = errorFrom<EFCantMove>([&] { MoveFileTo(source, destination); });
    QVERIFY2(error, "a missing file was moved");
    QCOMPARE(error->message(), QStringLiteral("Cannot move file ") + source);
    QVERIFY(!QFileInfo::exists(destination));
}

void TestFmxUtils::moveOntoOwnNameKeepsTheFile()
{
    TestDir dir;
    const QByteArray bytes = patternBytes(5000);
    const QString file = dir.makeFile(QStringLiteral("pic.bmp"), bytes);
    // Returning normally and throwing EFCreateError are both accepted, since only the survival of
    // the bytes matters. Another exception type is not caught here and fails the test.
    try {
        MoveFileTo(file, file);
    } catch (const EFCreateError &) {
        // the refused rename fell back to a copy onto itself, which is refused in turn
    }
    QVERIFY(contents(file) == bytes);
}

void TestFmxUtils::moveAcrossFilesystemsRemovesSource()
{
    // When runsHere() is false, the body is skipped in this process. The mount below must not be
    // attempted then.
    if (!PrivateMountRun::runsHere())
        return;
    TestDir dir;
    const QString memory = dir.makeDir(QStringLiteral("memory"));
    // The disk is mounted over a subfolder of dir, so the source and destination lie on different
    // filesystems and a rename between them cannot work. It is declared after dir and so destroyed
    // first. The source must be written after the mount, or the mount would hide it.
    const PrivateMountRun::RamDisk disk(memory);
    QVERIFY(disk.isMounted());
    // Past the first report of the bytes copied, so that the watcher of a move between disks
    // sees it go across.
    const QByteArray bytes = patternBytes((8 << 20) + 17);
    const QString source = memory + QStringLiteral("/pic.jpg");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closing flushes what QFile still buffers. Without it the move could read a file shorter than
    // expected.
    file.close();
    const QString destination = dir.path(QStringLiteral("pic.jpg"));
    QList<std::pair<qint64, qint64>> reports;
    MoveFileTo(source, destination, [&reports](qint64 done, qint64 total) { reports.append({done, total}); });
    QVERIFY(!QFileInfo::exists(source));
    QVERIFY(contents(destination) == bytes);
    QCOMPARE(hiddenLeftovers(dir), QStringList());
    QVERIFY(!reports.isEmpty());
    // The first report comes after 8 MiB: 8388608 bytes done out of 8388625. A file smaller than
    // that might never call the callback.
    QCOMPARE(reports.first(), std::make_pair(qint64(8 << 20), qint64(bytes.size())));
}

void TestFmxUtils::moveOfFileChangedDuringCopyKeepsBoth_data()
{
    QTest::addColumn<bool>("replaced");
    // The size in bytes of what the other program writes. In the first rows it is 1 MiB, against
    // 16 MiB and 17 bytes before.
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keptName");
    const QString plain = QStringLiteral("pic.jpg");
    const QString kept = QStringLiteral("pic.jpg.interrompu");
    // Another program's "mv new.jpg pic.jpg": the name reaches another file.
    QTest::newRow("replaced by a rename over it") << true << (1 << 20) << plain << kept;
    // Its "cat new.jpg > pic.jpg": the same inode, cut short and written again.
    QTest::newRow("rewritten shorter") << false << (1 << 20) << plain << kept;
    // The new size equals the old one, 16777233 bytes, so comparing sizes cannot reveal this
    // change.
    QTest::newRow("rewritten at the same size") << false << (16 << 20) + 17 << plain << kept;
    // A name as long as the volume allows makes room for the mark.
    const QString longest = QString(251, QLatin1Char('p')) + QStringLiteral(".jpg");
    // The long name has 251 + 4 = 255 bytes. The mark takes 11, so 244 letters are kept and 244 +
    // 11 is 255 again; the .jpg ending and seven letters give way. In the shorter rows the mark
    // simply follows the full name.
    QTest::newRow("replaced, 255-byte name")
        << true << (1 << 20) << longest << QString(244, QLatin1Char('p')) + QStringLiteral(".interrompu");
}

void TestFmxUtils::moveOfFileChangedDuringCopyKeepsBoth()
{
    QFETCH(bool, replaced);
    QFETCH(int, newSize);
    QFETCH(QString, name);
    QFETCH(QString, keptName);
    if (!PrivateMountRun::runsHere())
        return;
    TestDir dir;
    const QString memory = dir.makeDir(QStringLiteral("memory"));
    const PrivateMountRun::RamDisk disk(memory, "64m");
    QVERIFY(disk.isMounted());
    const QByteArray before = patternBytes((16 << 20) + 17);
    // A different seed keeps the two versions apart even in the row where their sizes are equal.
    const QByteArray after = patternBytes(newSize, 7);
    const QString source = memory + QLatin1Char('/') + name;
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    file.close();
    const QString destination = dir.path(name);
    // The first report of the bytes copied comes half-way: the other program acts then.
    bool changed = false;
    // This runs inside MoveFileTo. A failing QVERIFY returns only from the lambda, so the failure
    // is recorded while the move goes on.
    const auto changeSource = [&](qint64, qint64) {
        // exchange sets the flag and gives back its former value, so the first report passes
        // through and later ones return at once. Without it the source would be changed again at
        // each report.
        if (std::exchange(changed, true))
            return;
        if (replaced) {
            const QString newer = memory + QStringLiteral("/new.jpg");
            QFile next(newer);
            QVERIFY(next.open(QIODevice::WriteOnly) && next.write(after) == after.size());
            next.close();
            // The system call replaces an existing name in one step, whereas QFile::rename refuses
            // when the target exists. A reader that already has the old file open goes on reading
            // the old bytes.
            QVERIFY(
                ::rename(QFile::encodeName(newer).constData(), QFile::encodeName(source).constData()) == 0);
        } else {
            // The file object closes at the end of this branch, so the new bytes are on the volume
            // before the move continues.
            QFile same(source);
            QVERIFY(
                same.open(QIODevice::WriteOnly | QIODevice::Truncate) && same.write(after) == after.size());
        }
    };
    const auto error = errorFrom<EFCantMove>([&] { MoveFileTo(source, destination, changeSource); });
    // Without this check, a move that never reported progress would look like a change that went
    // unnoticed.
    QVERIFY(changed);
    QVERIFY2(error, "a file changed during its move was taken for moved");
    const QString kept = dir.path(keptName);
    // Passing both names to one arg call fills the two places in a single pass, so a percent sign
    // in a path is not taken for a placeholder.
    QCOMPARE(error->message(),
        QStringLiteral("Le fichier %1 a changé pendant son déplacement : il reste à sa place, et ce qui en a "
                       "été copié est gardé sous le nom %2")
            .arg(source, kept));
    // The source must hold the newer version: deleting it after the copy would lose what the other
    // program wrote.
    QVERIFY(contents(source) == after);
    QVERIFY(!QFileInfo::exists(destination));
    // A rename over the source left the copy whole, the only one of the version it had.
    if (replaced)
        QVERIFY(contents(kept) == before);
    else
        QVERIFY(QFileInfo::exists(kept));
    QCOMPARE(hiddenLeftovers(dir), QStringList());
}

void TestFmxUtils::fileHasAttribute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("expected");
    QTest::newRow("writable file, read-only bit") << QStringLiteral("plain.bmp") << faReadOnly << false;
    QTest::newRow("read-only file, read-only bit") << QStringLiteral("locked.bmp") << faReadOnly << true;
    // The answer is true only if the file has all the bits of the mask. locked.bmp is read-only
    // but not hidden, so asking for both gives false.
    QTest::newRow("read-only file, read-only and hidden")
        << QStringLiteral("locked.bmp") << (faReadOnly | faHidden) << false;
    QTest::newRow("hidden read-only file, both")
        << QStringLiteral(".secret.bmp") << (faReadOnly | faHidden) << true;
    // With no bit asked for, nothing can be lacking, so the answer is true.
    QTest::newRow("empty mask") << QStringLiteral("plain.bmp") << 0 << true;
    QTest::newRow("folder") << QStringLiteral("folder") << faDirectory << true;
    // A true answer does not prove that the file exists, so callers who care must check that
    // separately.
    QTest::newRow("missing file has every bit") << QStringLiteral("missing.bmp") << faReadOnly << true;
    QTest::newRow("missing file, all bits") << QStringLiteral("missing.bmp") << 0xFFFF << true;
}

void TestFmxUtils::fileHasAttribute()
{
    QFETCH(QString, name);
    QFETCH(int, mask);
    QFETCH(bool, expected);
    TestDir dir;
    dir.makeFile(QStringLiteral("plain.bmp"), "x");
    makeReadOnly(dir.makeFile(QStringLiteral("locked.bmp"), "x"));
    // The leading dot is what makes this file count as hidden; no other step marks it. missing.bmp
    // is deliberately not created.
    makeReadOnly(dir.makeFile(QStringLiteral(".secret.bmp"), "x"));
    dir.makeDir(QStringLiteral("folder"));
    QCOMPARE(FileHasAttribute(dir.path(name), mask), expected);
}

void TestFmxUtils::permissionCasesAsNonRoot()
{
    // Root passes over the permission bits of files, so a refusal that rests on them cannot be
    // seen under root. In an ordinary account the tests above have already covered these cases.
    if (!NobodyRun::isRoot())
        QSKIP("already running without root's rights");
    // The tests are named by strings, which the compiler does not check: renaming one of these
    // slots means changing its name here too. A new test that relies on permission bits belongs in
    // this list.
    NobodyRun::verifyAsNobody(
        {QStringLiteral("copyOntoReadOnlyFileIsRefused"), QStringLiteral("copyToUnusableDestination"),
            QStringLiteral("moveToFreeName"), QStringLiteral("moveOfReadOnlySourceOntoExistingNameIsRefused"),
            QStringLiteral("copyBearsItsOwnDatesAndAttributes"), QStringLiteral("fileHasAttribute")});
}

BRINDLEWICK_TEST_MAIN(TestFmxUtils)
#include "tst_fmxutils.moc"
