// The folder scan: names, the folder/hidden/system bits from the directory entries,
// and the read-only bit in the full scan.

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FindFiles.h"
#include "tests/support/ExpectError.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets FindDetail be the type of a test data column, for addColumn and QFETCH. It has to stand at
// global scope, before the first use.
Q_DECLARE_METATYPE(FindDetail)

class FindFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every test function and every data row, so each row
    // scans a fresh folder and no fixture entry survives into the next.
    void init();
    void cleanup();
    void emptyFolder_data();
    void emptyFolder();
    void attributes_data();
    void attributes();
    void readOnlyOnlyInFullScan();
    void archiveNeverFromMode();
    void namesNotUtf8Listed();
    void missingFolderRaises();
    void fileIsNotAFolder();
    void unreadableFolderRaises();
    void unreadableFolderRaisesAsNobody();
    void manyEntries();

private:
    QHash<QString, int> scan(FindDetail detail) const;
    void makeFixture() const;
    // Owned here: made by init, deleted and set to null by cleanup, so it is valid only while a
    // test runs.
    TestDir *m_dir = nullptr;
};

void FindFilesTest::init()
{
    m_dir = new TestDir;
}

void FindFilesTest::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// Turns the scan into a map from name to attribute bits, so that the tests do not depend on the
// order of entries. A hash would hide a name reported twice, since insert overwrites the first,
// hence the assertion before it.
QHash<QString, int> FindFilesTest::scan(FindDetail detail) const
{
    QHash<QString, int> byName;
    for (const FoundEntry &entry : findEntries(m_dir->path(), detail)) {
        Q_ASSERT(!byName.contains(entry.name));
        byName.insert(entry.name, entry.attributes);
    }
    return byName;
}

// One entry of each kind the scan tells apart.
void FindFilesTest::makeFixture() const
{
    m_dir->makeFile(QStringLiteral("photo.jpg"), "x");
    m_dir->makeFile(QStringLiteral(".hidden.bmp"), "x");
    m_dir->makeDir(QStringLiteral("Folder"));
    m_dir->makeDir(QStringLiteral(".config"));
    const QString locked = m_dir->makeFile(QStringLiteral("locked.gif"), "x");
    // Takes the owner's write bit away, which is what the full scan reports as faReadOnly.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString lockedDir = m_dir->makeDir(QStringLiteral("locked dir"));
    QFile::setPermissions(lockedDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ::mkfifo(QFile::encodeName(m_dir->path(QStringLiteral("pipe"))).constData(), 0644);
    QFile::link(m_dir->path(QStringLiteral("Folder")), m_dir->path(QStringLiteral("link to folder")));
    QFile::link(m_dir->path(QStringLiteral("photo.jpg")), m_dir->path(QStringLiteral("link to photo.jpg")));
    // Nothing named "nowhere" is made, so this link leads to no file.
    QFile::link(m_dir->path(QStringLiteral("nowhere")), m_dir->path(QStringLiteral("dangling")));
}

void FindFilesTest::emptyFolder_data()
{
    QTest::addColumn<FindDetail>("detail");
    QTest::newRow("kind") << FindDetail::Kind;
    QTest::newRow("full") << FindDetail::Full;
}

void FindFilesTest::emptyFolder()
{
    QFETCH(FindDetail, detail);
    QVERIFY(findEntries(m_dir->path(), detail).isEmpty());
}

// Ten names, each in both kinds of scan. Only the read-only bit depends on the kind: "locked dir"
// is faDirectory | faReadOnly in the full scan and plain faDirectory in the other. Links take the
// bits of what they reach, and a link that reaches nothing is reported as faSysFile, like the
// pipe.
void FindFilesTest::attributes_data()
{
    QTest::addColumn<FindDetail>("detail");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    const FindDetail both[] = {FindDetail::Kind, FindDetail::Full};
    for (FindDetail detail : both) {
        const char *tag = detail == FindDetail::Kind ? "kind" : "full";
        const int ro = detail == FindDetail::Full ? faReadOnly : 0;
        auto row = [&](const char *name, int bits) {
            QTest::addRow("%s: %s", tag, name) << detail << QString::fromUtf8(name) << bits;
        };
        row("photo.jpg", 0);
        row(".hidden.bmp", faHidden);
        row("Folder", faDirectory);
        row(".config", faDirectory | faHidden);
        row("locked.gif", ro);
        row("locked dir", faDirectory | ro);
        row("pipe", faSysFile);
        row("link to folder", faDirectory);
        row("link to photo.jpg", 0);
        row("dangling", faSysFile);
    }
}

void FindFilesTest::attributes()
{
    QFETCH(FindDetail, detail);
    QFETCH(QString, name);
    QFETCH(int, expected);
    makeFixture();
    const QHash<QString, int> found = scan(detail);
    // The ten entries of makeFixture; an eleventh, such as "." or "..", would fail here. An entry
    // added to the fixture changes this number.
    QCOMPARE(found.size(), 10);
    // value() gives 0 for an unknown name, which is also what some rows expect, so presence is
    // checked first.
    QVERIFY2(found.contains(name), qPrintable(name));
    QCOMPARE(found.value(name), expected);
}

void FindFilesTest::readOnlyOnlyInFullScan()
{
    // The owner's write bit decides, also for root, who could write anyway.
    const QString file = m_dir->makeFile(QStringLiteral("r.bmp"), "x");
    // Mode 0422: group and others may write, the owner may not.
    QVERIFY(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    QCOMPARE(scan(FindDetail::Full).value(QStringLiteral("r.bmp")), faReadOnly);
    QCOMPARE(scan(FindDetail::Kind).value(QStringLiteral("r.bmp")), 0);
}

void FindFilesTest::archiveNeverFromMode()
{
    const QString file = m_dir->makeFile(QStringLiteral("a.jpg"), "x");
    // In Qt's flags this is read, write and execute for everyone, mode 0777. Even with every
    // permission bit set, faArchive must stay clear.
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x7777)));
    QCOMPARE(scan(FindDetail::Full).value(QStringLiteral("a.jpg")) & faArchive, 0);
}

void FindFilesTest::namesNotUtf8Listed()
{
    m_dir->makeFile(QStringLiteral("good.bmp"));
    // The bytes ff and fe occur in no valid UTF-8, and a lone e9 at the end of a name is an
    // unfinished sequence. Linux takes both as file names, so the scan must neither drop nor merge
    // them.
    m_dir->makeFileNamed("bad\xff\xfe.bmp");
    m_dir->makeDirNamed("caf\xe9");
    const QHash<QString, int> found = scan(FindDetail::Full);
    QCOMPARE(found.size(), 3);
    QVERIFY(found.contains(QStringLiteral("good.bmp")));
    // The name the system gives back when the program asks for it (FileNames.h).
    QCOMPARE(found.value(FileNames::decode("bad\xff\xfe.bmp"), -1) & faDirectory, 0);
    // The fallback values make a missing name fail: -1 has the folder bit set where it must be
    // clear, and 0 lacks it where it must be set.
    QCOMPARE(found.value(FileNames::decode("caf\xe9"), 0) & faDirectory, faDirectory);
}

void FindFilesTest::missingFolderRaises()
{
    const QString missing = m_dir->path(QStringLiteral("missing"));
    const auto error = errorFrom<EInOutError>([&] { findEntries(missing); });
    QVERIFY2(error, "no error raised");
    QCOMPARE(error->errorCode(), ENOENT);
    QVERIFY(error->message().endsWith(missing));
}

// The path exists, so a check for existence alone would let it through; listing it must raise all
// the same.
void FindFilesTest::fileIsNotAFolder()
{
    const QString file = m_dir->makeFile(QStringLiteral("file.bmp"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, findEntries(file, FindDetail::Kind));
}

void FindFilesTest::unreadableFolderRaises()
{
    const QString folder = m_dir->makeDir(QStringLiteral("closed"));
    m_dir->makeFile(QStringLiteral("closed/inside.bmp"));
    // Execute without read: the folder can be entered but not listed.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ExeOwner));
    // Gives the owner full rights back on every way out, the early return and failed checks
    // included, before cleanup deletes the TestDir. An ordinary user could not empty a folder he
    // cannot list.
    const auto reopen
        = qScopeGuard([&folder] { QFile::setPermissions(folder, QFileDevice::Permissions(0x7700)); });
    if (::geteuid() == 0) {
        // Root reads every folder; unreadableFolderRaisesAsNobody runs the case as a user.
        QCOMPARE(findEntries(folder).size(), 1);
        return;
    }
    const auto error = errorFrom<EInOutError>([&] { findEntries(folder); });
    QVERIFY2(error, "no error raised");
    QCOMPARE(error->errorCode(), EACCES);
}

void FindFilesTest::unreadableFolderRaisesAsNobody()
{
    if (::geteuid() != 0)
        QSKIP("already run as a user");
    // The string is the name of the slot above and must follow if that slot is renamed.
    NobodyRun::verifyAsNobody({QStringLiteral("unreadableFolderRaises")});
}

void FindFilesTest::manyEntries()
{
    // Every entry comes back once, whatever the folder's size.
    constexpr int Count = 3000;
    // Names run from p0.jpg to p2999.jpg, and the final check asks for the first and the last of
    // them.
    for (int i = 0; i < Count; ++i)
        m_dir->makeFile(QStringLiteral("p%1.jpg").arg(i));
    const QHash<QString, int> found = scan(FindDetail::Kind);
    QCOMPARE(found.size(), Count);
    QVERIFY(found.contains(QStringLiteral("p0.jpg")) && found.contains(QStringLiteral("p2999.jpg")));
}

BRINDLEWICK_TEST_MAIN(FindFilesTest)
#include "tst_findfiles.moc"
