// The current folder as the system's state: resolving, checking that a folder can be
// entered, and the folder remembered for each drive.

#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Exercises CurrentFolder in two settings: through m_drives, built from the real mount table, and
// through hand-made drive lists whose roots are plain folders in a temporary directory, so that
// several drives can be tested without any being mounted. Each test sets a folder or picks a
// drive, then reads the result back with get() or folderOfDrive(). Refusals on m_drives go through
// expectInOutError(), which also checks that the folder has not moved. Qt Test runs init() and
// cleanup() around each test and each data row, so a folder set by one is not seen by the next.
class CurrentFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsOnTheWorkingFolder();
    void cleanAbsolutePathTable_data();
    void cleanAbsolutePathTable();
    void setAbsolute_data();
    void setAbsolute();
    void setRelative();
    void parentStopsAtDriveRoot();
    void parentOfSlashIsSlash();
    void missingFolderRaises();
    void fileIsNotAFolder();
    void failedSetKeepsFolder();
    void noPermissionFolder();
    void noPermissionFolderAsNobody();
    void drivesRememberTheirFolders();
    void vanishedRecordedFolderFallsBackToRoot();
    void startFolderIsItsDrivesFolder();
    void driveNotReadyRaises();

private:
    void expectInOutError(const QString &path, int errorCode);
    // Owned: made in init(), deleted in cleanup().
    TestDir *m_dir = nullptr;
    std::unique_ptr<Drives> m_drives; // read from the mount table
};

void CurrentFolderTest::init()
{
    m_dir = new TestDir;
    m_drives = std::make_unique<Drives>();
}

void CurrentFolderTest::cleanup()
{
    m_drives.reset();
    delete m_dir;
    m_dir = nullptr;
}

// Expects set(path) to raise `errorCode` and to leave the folder as it was. The message must end
// with the path as the caller gave it, so a relative path is not reported in its resolved form. A
// failed check returns from this helper only, and the calling test goes on.
void CurrentFolderTest::expectInOutError(const QString &path, int errorCode)
{
    const QString before = m_drives->current().get();
    const auto error = errorFrom<EInOutError>([&] { m_drives->current().set(path); });
    // Must come before the next lines, which read through `error`.
    QVERIFY2(error, "no error raised");
    QCOMPARE(error->errorCode(), errorCode);
    QVERIFY2(error->message().endsWith(path), qPrintable(error->message()));
    QCOMPARE(m_drives->current().get(), before);
}

void CurrentFolderTest::startsOnTheWorkingFolder()
{
    // Made here, after the program started: it begins where the process stands.
    QCOMPARE(m_drives->current().get(), cleanAbsolutePath(QDir::currentPath()));
}

void CurrentFolderTest::cleanAbsolutePathTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clean");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("trailing slash") << "/a/b/"
                                    << "/a/b";
    QTest::newRow("double slashes") << "//a///b"
                                    << "/a/b";
    // "." is dropped and ".." takes "b" away with it, leaving "a" and "c".
    QTest::newRow("dots") << "/a/./b/../c"
                          << "/a/c";
    // ".." at the root has nothing to remove, so both vanish.
    QTest::newRow("above root") << "/../.."
                                << "/";
    QTest::newRow("spaces kept") << "/a b/ c "
                                 << "/a b/ c ";
    // Only a component that is exactly "." or ".." is special; "..x" and "x.." are ordinary names.
    QTest::newRow("dot names kept") << "/.hidden/..x/x.."
                                    << "/.hidden/..x/x..";
}

void CurrentFolderTest::cleanAbsolutePathTable()
{
    QFETCH(QString, path);
    QFETCH(QString, clean);
    QCOMPARE(cleanAbsolutePath(path), clean);
}

void CurrentFolderTest::setAbsolute_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Photos";
    // The double space and the one at the end must both survive.
    QTest::newRow("spaces") << "My  Photos 2023 ";
    QTest::newRow("quotes") << "it's \"quoted\"";
    QTest::newRow("leading dash") << "-rf";
    QTest::newRow("accents") << "Été à Noël";
    QTest::newRow("200 characters") << QString(200, QLatin1Char('x'));
}

void CurrentFolderTest::setAbsolute()
{
    QFETCH(QString, name);
    const QString folder = m_dir->makeDir(name);
    // The slash added here must be gone from what get() returns.
    m_drives->current().set(folder + QLatin1Char('/'));
    QCOMPARE(m_drives->current().get(), folder);
    // Nothing relies on the process's working folder: it must stay where it was.
    QVERIFY(QDir::currentPath() != folder);
}

void CurrentFolderTest::setRelative()
{
    m_dir->makeDir(QStringLiteral("a/b/c"));
    CurrentFolder &current = m_drives->current();
    current.set(m_dir->path());
    // Resolved against the folder set just above, not against the process's working folder.
    current.set(QStringLiteral("a/b"));
    QCOMPARE(current.get(), m_dir->path(QStringLiteral("a/b")));
    current.set(QStringLiteral(".."));
    QCOMPARE(current.get(), m_dir->path(QStringLiteral("a")));
    // Starting from "a": "./b" gives a/b, ".." goes back to a, "b/c" gives a/b/c and the last "."
    // changes nothing.
    current.set(QStringLiteral("./b/../b/c/."));
    QCOMPARE(current.get(), m_dir->path(QStringLiteral("a/b/c")));
}

void CurrentFolderTest::parentStopsAtDriveRoot()
{
    const QString root = m_dir->makeDir(QStringLiteral("drive"));
    m_dir->makeDir(QStringLiteral("drive/sub"));
    // The drive's root lies deep in the real tree, so ".." has real parents that it could wrongly
    // reach.
    const Drives drives(QList<DriveInfo> {DriveInfo {root, {}, DriveKind::Removable}});
    CurrentFolder current(drives);
    current.set(root + QLatin1String("/sub"));
    current.set(QStringLiteral(".."));
    QCOMPARE(current.get(), root);
    current.set(QStringLiteral(".."));
    QCOMPARE(current.get(), root);
    // Both ".." stay at the root and "sub" is then entered from there. Cleaned as a plain path, it
    // would name a "sub" beside the test folder instead.
    current.set(QStringLiteral("../../sub"));
    QCOMPARE(current.get(), root + QLatin1String("/sub"));
}

void CurrentFolderTest::parentOfSlashIsSlash()
{
    m_drives->current().set(QStringLiteral("/"));
    m_drives->current().set(QStringLiteral(".."));
    QCOMPARE(m_drives->current().get(), QStringLiteral("/"));
}

void CurrentFolderTest::missingFolderRaises()
{
    // Gives the relative name below a known folder to be missing from.
    m_drives->current().set(m_dir->path());
    expectInOutError(m_dir->path(QStringLiteral("missing")), ENOENT);
    expectInOutError(QStringLiteral("missing too"), ENOENT);
    // An empty path is refused, not taken as the current folder.
    expectInOutError(QString(), ENOENT);
}

void CurrentFolderTest::fileIsNotAFolder()
{
    expectInOutError(m_dir->makeFile(QStringLiteral("picture.bmp"), "BM"), ENOTDIR);
}

void CurrentFolderTest::failedSetKeepsFolder()
{
    const QString folder = m_dir->makeDir(QStringLiteral("kept"));
    m_drives->current().set(folder);
    expectInOutError(folder + QLatin1String("/gone"), ENOENT);
    QCOMPARE(m_drives->current().get(), folder);
}

void CurrentFolderTest::noPermissionFolder()
{
    const QString folder = m_dir->makeDir(QStringLiteral("locked"));
    // Read and write without execute: on a folder, execute is the right to enter it, so set() must
    // fail although the folder exists.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (::geteuid() == 0) {
        // Root enters every folder; noPermissionFolderAsNobody runs the case as a user.
        m_drives->current().set(folder);
        QCOMPARE(m_drives->current().get(), folder);
        return;
    }
    expectInOutError(folder, EACCES);
}

void CurrentFolderTest::noPermissionFolderAsNobody()
{
    if (::geteuid() != 0)
        QSKIP("already run as a user");
    // The test is named by a string, which must follow if that slot is renamed.
    NobodyRun::verifyAsNobody({QStringLiteral("noPermissionFolder")});
}

void CurrentFolderTest::drivesRememberTheirFolders()
{
    const QString c = m_dir->makeDir(QStringLiteral("c"));
    const QString d = m_dir->makeDir(QStringLiteral("d"));
    m_dir->makeDir(QStringLiteral("c/Photos"));
    m_dir->makeDir(QStringLiteral("d/Travel/2019"));
    const Drives drives(
        QList<DriveInfo> {DriveInfo {c, {}, DriveKind::Fixed}, DriveInfo {d, {}, DriveKind::Fixed}});
    CurrentFolder current(drives);

    QCOMPARE(current.folderOfDrive(d), d); // nothing recorded yet
    current.set(d + QLatin1String("/Travel/2019"));
    current.set(c + QLatin1String("/Photos"));
    QCOMPARE(current.folderOfDrive(c), c + QLatin1String("/Photos"));
    // The drive is recognised with a slash after its root too, and moving on c left d's record
    // alone.
    QCOMPARE(current.folderOfDrive(d + QLatin1Char('/')), d + QLatin1String("/Travel/2019"));

    current.setDrive(d);
    QCOMPARE(current.get(), d + QLatin1String("/Travel/2019"));
    current.setDrive(c);
    QCOMPARE(current.get(), c + QLatin1String("/Photos"));
}

void CurrentFolderTest::vanishedRecordedFolderFallsBackToRoot()
{
    const QString c = m_dir->makeDir(QStringLiteral("c"));
    const QString d = m_dir->makeDir(QStringLiteral("d"));
    const QString gone = m_dir->makeDir(QStringLiteral("d/gone"));
    const Drives drives(
        QList<DriveInfo> {DriveInfo {c, {}, DriveKind::Fixed}, DriveInfo {d, {}, DriveKind::Fixed}});
    CurrentFolder current(drives);
    current.set(gone);
    // Leaves d before its folder is removed, so that setDrive() has to go back to a recorded
    // folder that no longer exists.
    current.set(c);
    QVERIFY(QDir(gone).removeRecursively());
    current.setDrive(d);
    QCOMPARE(current.get(), d);
    QCOMPARE(current.folderOfDrive(d), d);
}

// The folder the program was started from is its drive's folder until the user leaves it: picking
// that drive again, from another one, comes back there and not to the drive's root.
void CurrentFolderTest::startFolderIsItsDrivesFolder()
{
    const QString c = m_dir->makeDir(QStringLiteral("c"));
    const QString d = m_dir->makeDir(QStringLiteral("d"));
    const QString start = m_dir->makeDir(QStringLiteral("c/Photos/2024"));
    const QString before = QDir::currentPath();
    // The process stands in `start` only while Drives is built, which is when the starting folder
    // is taken.
    QVERIFY(QDir::setCurrent(start));
    Drives drives(
        QList<DriveInfo> {DriveInfo {c, {}, DriveKind::Fixed}, DriveInfo {d, {}, DriveKind::Fixed}});
    QVERIFY(QDir::setCurrent(before));
    // Drives' own CurrentFolder is used: one made here would begin at `before`.
    CurrentFolder &current = drives.current();

    QCOMPARE(current.get(), start);
    QCOMPARE(current.folderOfDrive(c), start);
    current.set(d);
    current.setDrive(c);
    QCOMPARE(current.get(), start);
    // Once the user has moved on that drive, the drive keeps the newer folder.
    current.set(c);
    // Leaves c while it stands at its root, so the return must find c and not `start`.
    current.setDrive(d);
    current.setDrive(c);
    QCOMPARE(current.get(), c);
}

void CurrentFolderTest::driveNotReadyRaises()
{
    const QString c = m_dir->makeDir(QStringLiteral("c"));
    // Only the path is made, never the folder: the drive is listed but its root is missing, so
    // there is nothing to fall back to.
    const QString ejected = m_dir->path(QStringLiteral("ejected"));
    const Drives drives(QList<DriveInfo> {
        DriveInfo {c, {}, DriveKind::Fixed}, DriveInfo {ejected, {}, DriveKind::Removable}});
    CurrentFolder current(drives);
    current.set(c);
    // expectInOutError() does not fit here, as it calls set() on m_drives.
    const auto error = errorFrom<EInOutError>([&] { current.setDrive(ejected); });
    QVERIFY2(error, "no error raised");
    QCOMPARE(error->errorCode(), ENOENT);
    QCOMPARE(current.get(), c);
}

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp.
BRINDLEWICK_TEST_MAIN(CurrentFolderTest)
#include "tst_currentfolder.moc"
