#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "tests/support/ExpectError.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The safe-write routine on real files: what each destination looks like after a write
// that completes, fails, runs out of disk or is killed at a random moment.
class TestSafeWrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameAppearsOnlyOnCommit_data();
    void nameAppearsOnlyOnCommit();
    void writeThroughDevice();
    void failingWriterLeavesEverythingAsItWas_data();
    void failingWriterLeavesEverythingAsItWas();
    void refusedDestinations_data();
    void refusedDestinations();
    void replaceKeepsLinksModeAndName_data();
    void replaceKeepsLinksModeAndName();
    void writableFileInLockedFolder();
    void permissionCasesAsNobody();
    void fullDisk_data();
    void fullDisk();
    void killedCopies_data();
    void killedCopies();
};

namespace {

using namespace TestFiles;

// The two variables carry the test folder and the data row from killedCopies to copyLoop, which
// runs in another process and sees nothing else of the test.
constexpr char LoopFolder[] = "BRINDLEWICK_COPY_LOOP_FOLDER";
constexpr char LoopRow[] = "BRINDLEWICK_COPY_LOOP_ROW";

// The longest name ext4 and tmpfs take: too long for any temporary name built from it.
const QString LongName = QString(251, QLatin1Char('p')) + QStringLiteral(".bmp");

// Contents that differ by seed, so that old and new bytes cannot be mistaken for each other, and
// that can be made again instead of stored. The arithmetic wraps modulo 2^32, which is defined for
// unsigned numbers. The top byte is taken because the low bits of such a generator repeat after
// short periods. With seed 1 the state starts at 2654435762, the first step gives 1109331305, and
// the first byte is 66.
QByteArray patternBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// Hidden and System are asked for so that dotted temporary files, fifos and dangling links show up
// too; without them a leftover could go unseen.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void copyWithBuffer(const QString &source, const QString &destination)
{
    std::vector<char> buffer(8192);
    copyFileContents(source, destination, buffer);
}

bool hardLink(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Follows symbolic links, and answers 0 when the file cannot be examined. Two missing files
// therefore compare as equal, which is why problemsIn checks separately that the destination
// exists.
ino_t inodeOf(const QString &path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The destinations of one fault case: `destination` is the name written; `watched`
// the folders whose listings must not change; the other names of a hard link.
struct Layout {
    QString destination;
    QString alias; // another name of the same inode, or empty
    QString linkTarget; // the file a symbolic link destination reaches, or empty
    // The folder of the destination comes first, which killedCopies relies on; a symbolic link
    // adds the folder of its target.
    QStringList watched;
    // Where the bytes really lie. Existence, mode and inode are checked there, not on the link.
    QString contentsAt() const { return linkTarget.isEmpty() ? destination : linkTarget; }
};

// Builds the destination of kind `kind` ("plain", "long name", "hard link", "symbolic
// link") in `folder`, holding `old` unless `old` is null (a new destination).
Layout makeLayout(const QString &folder, const QString &kind, const QByteArray &old)
{
    Layout layout;
    QDir().mkpath(folder);
    layout.watched << folder;
    // Null and empty differ here: a null array means no old file at all. The symbolic link row
    // does not look at this and gets its target in any case.
    const bool isNew = old.isNull();
    layout.destination = folder + QLatin1Char('/')
        + (kind == QLatin1String("long name") ? LongName : QStringLiteral("pic.bmp"));
    if (kind == QLatin1String("symbolic link")) {
        const QString elsewhere = folder + QStringLiteral("/elsewhere");
        QDir().mkpath(elsewhere);
        layout.linkTarget = elsewhere + QStringLiteral("/target.bmp");
        layout.watched << elsewhere;
        QFile target(layout.linkTarget);
        target.open(QIODevice::WriteOnly);
        target.write(old);
        // A relative target is resolved from the folder of the link, so it reaches the file in
        // "elsewhere" whatever the working directory is.
        QFile::link(QStringLiteral("elsewhere/target.bmp"), layout.destination);
        return layout;
    }
    // The inner scope closes the file, so the old bytes are on disk before a second name is made
    // for it.
    if (!isNew) {
        QFile file(layout.destination);
        file.open(QIODevice::WriteOnly);
        file.write(old);
    }
    // A hard link needs an inode to point to, so this kind only makes sense with old contents; the
    // tables below give it no row for a new file.
    if (kind == QLatin1String("hard link")) {
        layout.alias = folder + QStringLiteral("/alias.bmp");
        hardLink(layout.destination, layout.alias);
    }
    return layout;
}

// Checks that `layout` shows one of `allowed` whole (or nothing, when `mayBeMissing`),
// that links are still links and aliases still aliases, and that no folder gained a name.
QString problemsIn(const Layout &layout, const QList<QByteArray> &allowed, bool mayBeMissing,
    const QList<QStringList> &listingsBefore)
{
    QString problems;
    if (!layout.linkTarget.isEmpty() && !QFileInfo(layout.destination).isSymLink())
        problems += QStringLiteral("the symbolic link was replaced by a file; ");
    if (!layout.alias.isEmpty() && inodeOf(layout.alias) != inodeOf(layout.destination))
        problems += QStringLiteral("the hard link lost its inode; ");
    const QString holder = layout.contentsAt();
    // With mayBeMissing an absent destination is fine, but one that is there must still match an
    // allowed value. Given an empty list, as the failure tests do for new files, any destination
    // found is a problem, so such a file must not appear at all.
    if (!QFileInfo::exists(holder)) {
        if (!mayBeMissing)
            problems += QStringLiteral("the destination is gone; ");
    } else {
        const QByteArray now = contents(holder);
        if (!allowed.contains(now))
            problems
                += QStringLiteral("the destination holds %1 bytes that are neither whole old nor whole new "
                                  "contents; ")
                       .arg(now.size());
    }
    // Folders and listings are paired by index, so listingsBefore must come from listings() on the
    // same layout.
    for (qsizetype i = 0; i < layout.watched.size(); ++i) {
        QStringList now = entries(layout.watched[i]);
        QStringList before = listingsBefore.value(i);
        // The name of a new destination may be in one listing and not in the other. It is taken
        // out of both, so that only other names, such as a temporary file, count as a difference.
        if (mayBeMissing) {
            now.removeAll(QFileInfo(layout.destination).fileName());
            before.removeAll(QFileInfo(layout.destination).fileName());
        }
        if (now != before)
            problems
                += QStringLiteral("%1 holds %2 instead of %3; ")
                       .arg(layout.watched[i], now.join(QLatin1Char(',')), before.join(QLatin1Char(',')));
    }
    return problems;
}

QList<QStringList> listings(const Layout &layout)
{
    QList<QStringList> result;
    for (const QString &folder : layout.watched)
        result << entries(folder);
    return result;
}

// Waits for every orphan the killed child left to this process (the last steps of a
// replacement run in a child of their own and finish on their own).
void reapOrphans()
{
    // Blocks until no child is left: waitpid then fails with ECHILD and the loop ends, while an
    // interrupted wait is tried again. It takes any child, so a QProcess must have finished first,
    // or its exit status would be taken from it.
    int status = 0;
    while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) { }
}

} // namespace

void TestSafeWrite::nameAppearsOnlyOnCommit_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

void TestSafeWrite::nameAppearsOnlyOnCommit()
{
    QFETCH(bool, existing);
    TestDir dir;
    const QString destination = dir.path(QStringLiteral("pic.bmp"));
    if (existing)
        dir.makeFile(QStringLiteral("pic.bmp"), "old contents");
    const QStringList before = entries(dir.path());
    SafeFileWriter out(destination);
    // Opening settles whether an old file is being replaced, so replacesExisting() is asked only
    // afterwards.
    out.open();
    QCOMPARE(out.replacesExisting(), existing);
    const QByteArray bytes = patternBytes(100000, 3);
    // Goes straight to the descriptor, with no buffer between, so all bytes have been handed to
    // the system before the folder is looked at.
    QCOMPARE(::write(out.fd(), bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
    // Written whole, not yet named: the folder shows nothing new and the old file as it was.
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(QFileInfo::exists(destination), existing);
    if (existing)
        QCOMPARE(contents(destination), QByteArray("old contents"));
    // The one step after which the new contents may be seen. The old file must be gone from the
    // name and no second entry may remain.
    out.commit();
    QVERIFY(contents(destination) == bytes);
    QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("pic.bmp")});
}

void TestSafeWrite::writeThroughDevice()
{
    TestDir dir;
    const QString destination = dir.path(QStringLiteral("saved.bmp"));
    const QImage picture = TestDir::pattern(64, 48);
    writeFileSafely(destination, [&](QIODevice &device) {
        QImageWriter writer(&device, "bmp");
        QVERIFY(writer.write(picture));
    });
    // The BMP reader may choose another pixel format than the pattern has, and images in different
    // formats can compare as unequal, so the loaded one is converted first.
    QCOMPARE(QImage(destination).convertToFormat(picture.format()), picture);
    QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("saved.bmp")});
}

void TestSafeWrite::failingWriterLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << QStringLiteral("plain") << false;
    QTest::newRow("new file, 255-byte name") << QStringLiteral("long name") << false;
    QTest::newRow("existing file") << QStringLiteral("plain") << true;
    QTest::newRow("existing file, 255-byte name") << QStringLiteral("long name") << true;
    QTest::newRow("hard link") << QStringLiteral("hard link") << true;
    QTest::newRow("symbolic link") << QStringLiteral("symbolic link") << true;
}

// The writer's caller fails half way (a picture encoder's error): nothing changes.
void TestSafeWrite::failingWriterLeavesEverythingAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(bool, existing);
    TestDir dir;
    // The null array for a new file is what tells makeLayout to create no destination. The old
    // bytes use seed 1 and the failing writer seed 2, so a partial write over the old file cannot
    // pass for it.
    const QByteArray old = existing ? patternBytes(70000, 1) : QByteArray();
    const Layout layout = makeLayout(dir.path(QStringLiteral("to")), kind, old);
    const QList<QStringList> before = listings(layout);
    // The exception must come out of writeFileSafely with its own type, not turned into a file
    // error; another type would escape this handler and fail the test.
    try {
        writeFileSafely(layout.destination, [](QIODevice &device) {
            device.write(patternBytes(50000, 2));
            throw EInvalidGraphic(QStringLiteral("the encoder gave up"));
        });
        QFAIL("the writer's error was swallowed");
    } catch (const EInvalidGraphic &) { }
    const QString problems
        = problemsIn(layout, existing ? QList<QByteArray> {old} : QList<QByteArray> {}, !existing, before);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestSafeWrite::refusedDestinations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replaceExisting");
    QTest::addColumn<QString>("reason");
    const QString missing = QStringLiteral("Le chemin d'accès spécifié est introuvable");
    QTest::newRow("read-only file") << QStringLiteral("locked.bmp") << true << QStringLiteral("Accès refusé");
    QTest::newRow("folder") << QStringLiteral("folder") << true << QStringLiteral("C'est un dossier");
    QTest::newRow("fifo") << QStringLiteral("fifo") << true
                          << QStringLiteral("Ce n'est pas un fichier ordinaire");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/pic.bmp") << true << missing;
    QTest::newRow("dangling symbolic link") << QStringLiteral("dangling.bmp") << true << missing;
    QTest::newRow("existing file where replacing is refused")
        << QStringLiteral("plain.bmp") << false << QStringLiteral("Le fichier existe");
}

void TestSafeWrite::refusedDestinations()
{
    QFETCH(QString, name);
    QFETCH(bool, replaceExisting);
    QFETCH(QString, reason);
    TestDir dir;
    dir.makeFile(QStringLiteral("plain.bmp"), "plain");
    const QString locked = dir.makeFile(QStringLiteral("locked.bmp"), "locked");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    dir.makeDir(QStringLiteral("folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.path(QStringLiteral("fifo"))).constData(), 0644), 0);
    QVERIFY(QFile::link(dir.path(QStringLiteral("gone.bmp")), dir.path(QStringLiteral("dangling.bmp"))));
    const QStringList before = entries(dir.path());
    SafeWriteOptions options;
    options.replaceExisting = replaceExisting;
    SafeFileWriter out(dir.path(name), options);
    const auto error = errorFrom<EFCreateError>([&] { out.open(); });
    QVERIFY2(error, "the destination was accepted");
    QCOMPARE(error->message(), QStringLiteral("Ne peut créer le fichier ") + dir.path(name) + " : " + reason);
    QVERIFY(out.lastError() != 0);
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(contents(locked), QByteArray("locked"));
    QCOMPARE(contents(dir.path(QStringLiteral("plain.bmp"))), QByteArray("plain"));
}

void TestSafeWrite::replaceKeepsLinksModeAndName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain") << QStringLiteral("plain");
    QTest::newRow("255-byte name") << QStringLiteral("long name");
    QTest::newRow("hard link") << QStringLiteral("hard link");
    QTest::newRow("symbolic link") << QStringLiteral("symbolic link");
}

void TestSafeWrite::replaceKeepsLinksModeAndName()
{
    QFETCH(QString, kind);
    TestDir dir;
    const QByteArray bytes = patternBytes(300000, 5);
    const QString source = dir.makeFile(QStringLiteral("from/new.bmp"), bytes);
    // The old contents are longer than the new, 500000 bytes against 300000. An inode rewritten in
    // place must therefore be cut to size, or 200000 old bytes would remain at its end.
    const Layout layout = makeLayout(dir.path(QStringLiteral("to")), kind, patternBytes(500000, 6));
    // Mode 0604 is one that a newly created file would hardly get by itself, so finding it
    // afterwards shows that it was carried over.
    const QFileDevice::Permissions mode
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(layout.contentsAt(), mode));
    const QList<QStringList> before = listings(layout);
    const ino_t inode = inodeOf(layout.contentsAt());
    copyWithBuffer(source, layout.destination);
    const QString problems = problemsIn(layout, {bytes}, false, before);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // Qt also reports the rights of the current user in the bits 0x0700. They depend on who runs
    // the test, so they are masked out before the comparison.
    QCOMPARE(QFileInfo(layout.contentsAt()).permissions() & ~QFileDevice::Permissions(0x0700), mode);
    // Only a file with several names keeps its inode; any other gets a new one in one rename.
    QCOMPARE(inodeOf(layout.contentsAt()) == inode, kind == QLatin1String("hard link"));
}

// A file we may write in a folder that takes no new file: rewritten in place, whole.
void TestSafeWrite::writableFileInLockedFolder()
{
    TestDir dir;
    const QString folder = dir.makeDir(QStringLiteral("locked"));
    const QString destination = dir.makeFile(QStringLiteral("locked/pic.bmp"), patternBytes(90000, 1));
    // Everyone may read and write the file, while the folder gets mode 0555 below. An ordinary
    // user can then change the file but cannot create a temporary one beside it.
    QFile::setPermissions(destination, QFileDevice::Permissions(0x6666));
    QFile::setPermissions(folder,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // The source lies outside the locked folder. It is shorter than the old file, 40000 bytes
    // against 90000, so the rewrite has to shorten the file too.
    const QString source = dir.makeFile(QStringLiteral("new.bmp"), patternBytes(40000, 2));
    copyWithBuffer(source, destination);
    QVERIFY(contents(destination) == patternBytes(40000, 2));
    QCOMPARE(entries(folder), QStringList {QStringLiteral("pic.bmp")});
    // Returns the write right on the folder, which an ordinary user needs to remove the file from
    // it.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7700));
}

void TestSafeWrite::permissionCasesAsNobody()
{
    if (!NobodyRun::isRoot())
        QSKIP("already running without root's rights");
    // Root may write to read-only files and into locked folders, so the cases that hang on such
    // refusals are run once more as a user. The strings are slot names and must follow a renamed
    // slot.
    NobodyRun::verifyAsNobody({QStringLiteral("refusedDestinations"),
        QStringLiteral("writableFileInLockedFolder"), QStringLiteral("replaceKeepsLinksModeAndName")});
}

// The disk holds 1024 KiB, so a source of 3 MiB cannot fit whatever was there before. The 300 and
// 600 KiB row is closer: old and new together take 900 KiB and fit, but growing the old inode by
// another 300 KiB while the new copy still exists would need 1200 KiB.
void TestSafeWrite::fullDisk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("oldSize"); // -1: a new destination
    QTest::addColumn<int>("newSize");
    QTest::newRow("new file") << QStringLiteral("plain") << -1 << 3 * 1024 * 1024;
    QTest::newRow("new file, 255-byte name") << QStringLiteral("long name") << -1 << 3 * 1024 * 1024;
    QTest::newRow("existing file") << QStringLiteral("plain") << 200 * 1024 << 3 * 1024 * 1024;
    QTest::newRow("existing file, 255-byte name")
        << QStringLiteral("long name") << 200 * 1024 << 3 * 1024 * 1024;
    QTest::newRow("hard link") << QStringLiteral("hard link") << 200 * 1024 << 3 * 1024 * 1024;
    // The new contents fit once beside the old, but the old inode cannot grow to their size.
    QTest::newRow("hard link, room for the new contents once")
        << QStringLiteral("hard link") << 300 * 1024 << 600 * 1024;
    QTest::newRow("symbolic link") << QStringLiteral("symbolic link") << 200 * 1024 << 3 * 1024 * 1024;
}

// A small RAM disk that fills up for real, mounted in this child's own mount namespace.
void TestSafeWrite::fullDisk()
{
    if (!PrivateMountRun::runsHere())
        return;
    QFETCH(QString, kind);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    TestDir dir;
    const QString small = dir.makeDir(QStringLiteral("small"));
    // Mounted before makeLayout runs, so that the old file lies on the small disk; a layout built
    // first would be hidden beneath the mount. The source stays outside and takes none of the
    // room.
    QVERIFY2(
        ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0,
        ::strerror(errno));
    const QByteArray bytes = patternBytes(newSize, 7);
    const QString source = dir.makeFile(QStringLiteral("big.bmp"), bytes);
    const QByteArray old = oldSize < 0 ? QByteArray() : patternBytes(oldSize, 8);
    const Layout layout = makeLayout(small + QStringLiteral("/to"), kind, old);
    const QList<QStringList> before = listings(layout);
    // The error must name the path the caller gave, so for a symbolic link the message is compared
    // with the link and not with its target.
    const auto error = errorFrom<EInOutError>([&] { copyWithBuffer(source, layout.destination); });
    QVERIFY2(error, "the copy fitted on a full disk");
    QCOMPARE(error->errorCode(), ENOSPC);
    QCOMPARE(error->message(), QStringLiteral("Espace insuffisant sur le disque : ") + layout.destination);
    // Gathered while the disk is still mounted, because the files disappear with it, but judged
    // after the unmount, so that a failed check does not leave the disk behind.
    const QString problems = problemsIn(
        layout, oldSize < 0 ? QList<QByteArray> {} : QList<QByteArray> {old}, oldSize < 0, before);
    // MNT_DETACH takes the mount out of the tree at once, even if something on it is still in use.
    QVERIFY(::umount2(QFile::encodeName(small).constData(), MNT_DETACH) == 0);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(contents(source) == bytes);
}

void TestSafeWrite::killedCopies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("existing");
    QTest::newRow("new files") << QStringLiteral("plain") << false;
    QTest::newRow("new files, 255-byte names") << QStringLiteral("long name") << false;
    QTest::newRow("existing file") << QStringLiteral("plain") << true;
    QTest::newRow("existing file, 255-byte name") << QStringLiteral("long name") << true;
    QTest::newRow("hard link") << QStringLiteral("hard link") << true;
    QTest::newRow("symbolic link") << QStringLiteral("symbolic link") << true;
}

// A child copies again and again and is killed at a random moment of a copy: every
// destination then holds whole old or whole new contents, and no folder holds anything else.
void TestSafeWrite::killedCopies()
{
    QFETCH(QString, kind);
    QFETCH(bool, existing);
    // Makes this process the new parent of what a killed child leaves behind; otherwise those
    // processes would pass to init and reapOrphans could not wait for them. It has to be set
    // before the first child starts.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    // Printed with every failure, so that the same random choices can be made again.
    const quint32 seed = TestMain::killSeed();
    QRandomGenerator random(seed);
    TestDir dir;
    // The three contents differ in length as well as in bytes: 1048579, 614407 and, for the old
    // file, 819201. None is a multiple of the 8192-byte buffer, so each copy ends in a short
    // block.
    const QByteArray first = patternBytes(1024 * 1024 + 3, 1);
    const QByteArray second = patternBytes(600 * 1024 + 7, 2);
    dir.makeFile(QStringLiteral("sources/first.bmp"), first);
    dir.makeFile(QStringLiteral("sources/second.bmp"), second);
    const QByteArray old = existing ? patternBytes(800 * 1024 + 1, 3) : QByteArray();
    const Layout layout = makeLayout(dir.path(QStringLiteral("to")), kind, old);
    const QList<QStringList> before = listings(layout);
    // Lies beside the folder "to" and not in it, so that the child's temporary files do not show
    // up in the watched listings.
    const QString scratch = dir.makeDir(QStringLiteral("scratch"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(LoopFolder), dir.path());
    environment.insert(
        QLatin1String(LoopRow), kind + (existing ? QStringLiteral("/existing") : QStringLiteral("/new")));
    environment.insert(QStringLiteral("TMPDIR"), scratch); // the child's own home lands there
    // The layout is not rebuilt between kills. An existing destination may therefore hold the old
    // bytes or either source, and new files pile up and are checked again in each round.
    for (int kill = 0; kill < 12; ++kill) {
        QProcess child;
        child.setProcessEnvironment(environment);
        // Error output is merged in, so that when no line comes within a minute the failure shows
        // what the child said.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), TestMain::childArguments("copy-loop"));
        QVERIFY(child.waitForStarted());
        // Let a copy or two complete, then kill at a random moment of the next one.
        const int completed = int(random.bounded(3));
        QByteArray said;
        // Reads until one more line than `completed` has come: a draw of 0 waits for one copy, a
        // draw of 2 for three. Only lines starting with "copied " count, so other output does not
        // end the wait early.
        for (int seen = 0; seen <= completed;) {
            QVERIFY2(child.waitForReadyRead(60000), said.constData());
            while (child.canReadLine()) {
                const QByteArray line = child.readLine();
                said += line;
                seen += line.startsWith("copied ") ? 1 : 0;
            }
        }
        QTest::qSleep(int(random.bounded(12))); // the random moment, not a wait for anything
        // On Linux this sends SIGKILL, which cannot be caught, so the child has no chance to tidy
        // up.
        child.kill();
        // The order matters: QProcess collects its own child first, then reapOrphans waits for the
        // rest. Looking at the files earlier could catch a replacement whose last steps are still
        // running.
        QVERIFY(child.waitForFinished());
        reapOrphans();
        const QString where = QStringLiteral("kill %1, seed %2: ").arg(kill).arg(seed);
        if (existing) {
            const QString problems = problemsIn(layout, {old, first, second}, false, before);
            QVERIFY2(problems.isEmpty(), qPrintable(where + problems));
            continue;
        }
        // New files: each name the child gave holds the whole copy its generation made.
        QStringList unexpected;
        for (const QString &name : entries(layout.watched.first())) {
            // The number is the second field of the name: copy_7_4242_ppp gives 7, which is odd,
            // so the file must hold the first source. A stray name fails the prefix test, and a
            // partial copy fails the comparison of contents.
            const int generation = name.section(QLatin1Char('_'), 1, 1).toInt();
            if (!name.startsWith(QStringLiteral("copy_"))
                || contents(layout.watched.first() + QLatin1Char('/') + name)
                    != (generation % 2 ? first : second))
                unexpected << name.left(40);
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(where + unexpected.join(QLatin1Char(','))));
    }
}

namespace {

// The writer that killedCopies starts and kills: copies the two sources in turn onto the row's
// destination (or onto new names), telling each completed copy.
int copyLoop()
{
    const QString folder = qEnvironmentVariable(LoopFolder);
    // Without the folder there is nothing to work on, so the child ends with an error code instead
    // of writing to a path made from nothing.
    if (folder.isEmpty())
        return 2;
    // The row reads like "hard link/existing": the part before the slash is the kind, the end says
    // whether the destination was there before.
    const QString row = qEnvironmentVariable(LoopRow);
    const QString kind = row.section(QLatin1Char('/'), 0, 0);
    const bool existing = row.endsWith(QStringLiteral("/existing"));
    const QString to = folder + QStringLiteral("/to/");
    // Must give the same names as makeLayout, or the copies would miss the prepared destination.
    // Both kinds of link are reached through pic.bmp.
    const QString target = kind == QLatin1String("long name") ? LongName : QStringLiteral("pic.bmp");
    // Bounded, so that a child nobody kills cannot fill the disk.
    for (int generation = 1; generation <= 100; ++generation) {
        // Odd generations copy the first source, even ones the second. killedCopies works out the
        // expected contents by the same parity, so the two must change together.
        const QString source = folder
            + (generation % 2 ? QStringLiteral("/sources/first.bmp") : QStringLiteral("/sources/second.bmp"));
        QString destination = to + target;
        if (!existing) {
            // copy_<generation>_<pid>_ppp...: unique across children, as long as the row's names.
            destination = to + QStringLiteral("copy_%1_%2_").arg(generation).arg(::getpid());
            // Pads the name to the length of the row's own. For 255 characters, copy_7_4242_ has
            // 12 and gets 243 more. Against pic.bmp the difference is 7 - 12 = -5, which qMax
            // turns into no padding.
            destination += QString(
                qMax(qsizetype(0), to.size() + target.size() - destination.size()), QLatin1Char('p'));
        }
        copyWithBuffer(source, destination);
        // Printed only after the copy has returned, and in the form the parent looks for.
        std::printf("copied %d\n", generation);
        // Standard output is fully buffered when it goes to a pipe; without the flush the parent
        // would not see the line in time to count it.
        std::fflush(stdout);
    }
    return 0;
}
// Constructed before main runs, and tied to copyLoop by its name, which must equal the one
// killedCopies passes to childArguments.
const TestMain::Child copyLoopChild("copy-loop", &copyLoop);

} // namespace

BRINDLEWICK_TEST_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
