#include "fileops/FmxUtils.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/FindFiles.h"
#include "platform/sysutils/VolumeInfo.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FatVolume.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

// The platform layer on a real FAT volume, as a camera card is: an image mounted through
// FUSE in a private mount namespace. The volume ignores case in lookups, takes no hard
// link and no unnamed file, and (through FUSE) shows no DOS attribute.
class TestFatVolume : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void volumeIgnoresCase_data();
    void volumeIgnoresCase();
    void caseOnlyRename_data();
    void caseOnlyRename();
    void renameNeverReplacesAnotherFile_data();
    void renameNeverReplacesAnotherFile();
    void copyOntoCard_data();
    void copyOntoCard();
    void moveFromAnotherDisk_data();
    void moveFromAnotherDisk();
    void moveOntoAnotherDisk_data();
    void moveOntoAnotherDisk();
    void attributesThroughFuse();
    void killedCopyLeavesNothingForGood_data();
    void killedCopyLeavesNothingForGood();
    void killedWritesLoseNoFile_data();
    void killedWritesLoseNoFile();

private:
    // Mounts a fresh card with a few files, with m_mountOptions; false (and a failed test) when it cannot.
    bool mountCard();

    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<FatVolume> m_card;
    QString m_mountOptions;
    int m_cardKilobytes = 8192;
};

namespace {

using namespace TestFiles;

constexpr char CopySource[] = "BRINDLEWICK_PAUSED_COPY_SOURCE";
constexpr char CopyDestination[] = "BRINDLEWICK_PAUSED_COPY_DESTINATION";
constexpr char WritesPlan[] = "BRINDLEWICK_KILLED_WRITES_PLAN";

// fusefat's options of each row: its defaults, where every spelling of a name has an inode
// number of its own, and use_ino, where they share one as on the kernel's vfat.
struct MountVariant {
    const char *row;
    QString options;
};
const MountVariant MountVariants[] = {{"fusefat default", QString()}, {"use_ino", QStringLiteral("use_ino")}};

QString rowName(const char *row, const MountVariant &variant)
{
    return QStringLiteral("%1, %2").arg(QLatin1String(row), QLatin1String(variant.row));
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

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

} // namespace

void TestFatVolume::init()
{
    m_dir = std::make_unique<TestDir>();
    m_mountOptions = QStringLiteral("use_ino");
    m_cardKilobytes = 8192;
}

void TestFatVolume::cleanup()
{
    m_card.reset(); // unmounted before its folder goes
    m_dir.reset();
}

bool TestFatVolume::mountCard()
{
    if (!PrivateMountRun::inside())
        return false;
    m_card = std::make_unique<FatVolume>(m_dir->path(), m_cardKilobytes);
    [&] {
        QVERIFY2(m_card->isCreated(), "mkfs.vfat could not make the card image");
        QVERIFY(m_card->addFile(QStringLiteral("DSC_1.JPG"), "first picture"));
        QVERIFY(m_card->addFile(QStringLiteral("DSC_2.JPG"), "second picture"));
        QVERIFY(m_card->addFile(QStringLiteral("HIDDEN.JPG"), "hidden", QStringLiteral("+h")));
        QVERIFY(m_card->addFile(QStringLiteral("LOCKED.JPG"), "locked", QStringLiteral("+r")));
        QString error;
        QVERIFY2(m_card->mount(&error, m_mountOptions), qPrintable(error));
    }();
    return !QTest::currentTestFailed();
}

#define REQUIRE_CARD()                                                                                       \
    do {                                                                                                     \
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())                                       \
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");                           \
        if (!PrivateMountRun::runsHere())                                                                    \
            return;                                                                                          \
        if (!mountCard())                                                                                    \
            return;                                                                                          \
    } while (false)

void TestFatVolume::volumeIgnoresCase_data()
{
    QTest::addColumn<QString>("options");
    for (const MountVariant &variant : MountVariants)
        QTest::newRow(variant.row) << variant.options;
}

// Two spellings of one name are one file, whatever inode numbers the driver gives them: a copy
// of the file onto its other spelling is a copy onto itself, refused, and the file stays whole.
void TestFatVolume::volumeIgnoresCase()
{
    QFETCH(QString, options);
    m_mountOptions = options;
    REQUIRE_CARD();
    const VolumeCase volume = volumeCase(m_card->root());
    QVERIFY(volume.preservesCase);
    QVERIFY(!volume.caseSensitive);
    const QString root = m_card->root() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + QStringLiteral("sub")));
    QFile inFolder(root + QStringLiteral("sub/PIC.JPG"));
    QVERIFY(inFolder.open(QIODevice::WriteOnly));
    inFolder.close();
    QVERIFY(isSameFile(root + QStringLiteral("DSC_1.JPG"), root + QStringLiteral("dsc_1.jpg")));
    QVERIFY(!isSameFile(root + QStringLiteral("DSC_1.JPG"), root + QStringLiteral("dsc_2.jpg")));
    QVERIFY(isSameFile(root + QStringLiteral("sub/PIC.JPG"), root + QStringLiteral("SUB/pic.jpg")));
    const auto error = errorFrom<EFCreateError>(
        [&] { CopyFileTo(root + QStringLiteral("DSC_1.JPG"), root + QStringLiteral("dsc_1.jpg")); });
    QVERIFY2(error, "a copy of the file onto its other spelling went ahead");
    QCOMPARE(error->message(),
        QStringLiteral("Ne peut créer le fichier ") + root
            + QStringLiteral("dsc_1.jpg : C'est le fichier source lui-même"));
    QCOMPARE(contents(root + QStringLiteral("DSC_1.JPG")), QByteArray("first picture"));
    QCOMPARE(namesIn(m_card->root()).filter(QStringLiteral(".~")), QStringList());
}

void TestFatVolume::caseOnlyRename_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (const MountVariant &variant : MountVariants) {
        QTest::newRow(qPrintable(rowName("upper to lower", variant)))
            << variant.options << QStringLiteral("DSC_1.JPG") << QStringLiteral("dsc_1.jpg");
        QTest::newRow(qPrintable(rowName("extension only", variant)))
            << variant.options << QStringLiteral("DSC_1.JPG") << QStringLiteral("DSC_1.jpg");
        QTest::newRow(qPrintable(rowName("spelled in the source's other case", variant)))
            << variant.options << QStringLiteral("dsc_1.jpg") << QStringLiteral("Dsc_1.Jpg");
    }
}

// The new spelling shows in a fresh listing of the card, and the file is the same.
void TestFatVolume::caseOnlyRename()
{
    QFETCH(QString, options);
    QFETCH(QString, from);
    QFETCH(QString, to);
    m_mountOptions = options;
    REQUIRE_CARD();
    const QString root = m_card->root() + QLatin1Char('/');
    QCOMPARE(renameFile(root + from, root + to), 0);
    QStringList expected {
        to, QStringLiteral("DSC_2.JPG"), QStringLiteral("HIDDEN.JPG"), QStringLiteral("LOCKED.JPG")};
    expected.sort();
    QStringList now = namesIn(m_card->root());
    now.sort();
    QCOMPARE(now, expected);
    QCOMPARE(contents(root + to), QByteArray("first picture"));
    // The move routine takes the same way.
    MoveFileTo(root + to, root + QStringLiteral("DSC_1.JPG"));
    QVERIFY(namesIn(m_card->root()).contains(QStringLiteral("DSC_1.JPG")));
    QCOMPARE(contents(root + QStringLiteral("DSC_1.JPG")), QByteArray("first picture"));
}

void TestFatVolume::renameNeverReplacesAnotherFile_data()
{
    volumeIgnoresCase_data();
}

void TestFatVolume::renameNeverReplacesAnotherFile()
{
    QFETCH(QString, options);
    m_mountOptions = options;
    REQUIRE_CARD();
    const QString root = m_card->root() + QLatin1Char('/');
    QCOMPARE(renameFile(root + QStringLiteral("DSC_1.JPG"), root + QStringLiteral("dsc_2.jpg")), EEXIST);
    QCOMPARE(contents(root + QStringLiteral("DSC_1.JPG")), QByteArray("first picture"));
    QCOMPARE(contents(root + QStringLiteral("DSC_2.JPG")), QByteArray("second picture"));
    // A free name: the volume refuses RENAME_NOREPLACE and hard links, the name is still never replaced.
    QCOMPARE(renameFile(root + QStringLiteral("DSC_1.JPG"), root + QStringLiteral("Holiday.jpg")), 0);
    QCOMPARE(contents(root + QStringLiteral("Holiday.jpg")), QByteArray("first picture"));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("DSC_1.JPG")));
}

void TestFatVolume::copyOntoCard_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("name");
    for (const MountVariant &variant : MountVariants) {
        QTest::newRow(qPrintable(rowName("new name", variant)))
            << variant.options << QStringLiteral("NEW.JPG");
        QTest::newRow(qPrintable(rowName("existing name, other case", variant)))
            << variant.options << QStringLiteral("dsc_2.jpg");
        QTest::newRow(qPrintable(rowName("255-character name", variant)))
            << variant.options << QString(251, QLatin1Char('p')) + QStringLiteral(".jpg");
    }
}

// The volume takes no unnamed file: the copy is written under a short hidden name and
// renamed, and nothing of it stays behind.
void TestFatVolume::copyOntoCard()
{
    QFETCH(QString, options);
    QFETCH(QString, name);
    m_mountOptions = options;
    REQUIRE_CARD();
    const QByteArray bytes = patternBytes(200000, 4);
    const QString source = m_dir->makeFile(QStringLiteral("pic.jpg"), bytes);
    const QStringList before = namesIn(m_card->root());
    const QString destination = m_card->root() + QLatin1Char('/') + name;
    CopyFileTo(source, destination);
    QVERIFY(contents(destination) == bytes);
    // Compared without case: which spelling a replaced entry keeps is the volume's affair.
    QStringList expected = before;
    if (!before.contains(name, Qt::CaseInsensitive))
        expected << name;
    QStringList now = namesIn(m_card->root());
    for (QStringList *list : {&expected, &now}) {
        for (QString &entry : *list)
            entry = entry.toLower();
        list->sort();
    }
    QCOMPARE(now, expected);
}

void TestFatVolume::moveFromAnotherDisk_data()
{
    volumeIgnoresCase_data();
}

void TestFatVolume::moveFromAnotherDisk()
{
    QFETCH(QString, options);
    m_mountOptions = options;
    REQUIRE_CARD();
    const QByteArray bytes = patternBytes(70000, 5);
    const QString source = m_dir->makeFile(QStringLiteral("from/pic.jpg"), bytes);
    MoveFileTo(source, m_card->root() + QStringLiteral("/PIC.JPG"));
    QVERIFY(!QFileInfo::exists(source));
    QVERIFY(contents(m_card->root() + QStringLiteral("/PIC.JPG")) == bytes);
    // Onto a name the card holds in another case: nothing is replaced, the source stays.
    const QString again = m_dir->makeFile(QStringLiteral("from/dsc_1.jpg"), "other");
    QCOMPARE(renameFile(again, m_card->root() + QStringLiteral("/dsc_1.jpg")), EEXIST);
    QCOMPARE(contents(m_card->root() + QStringLiteral("/DSC_1.JPG")), QByteArray("first picture"));
    QCOMPARE(contents(again), QByteArray("other"));
    QCOMPARE(namesIn(m_card->root()).filter(QStringLiteral(".~")), QStringList());
}

void TestFatVolume::moveOntoAnotherDisk_data()
{
    volumeIgnoresCase_data();
}

// From the card to the computer's disk: the source is removed once checked unchanged, which
// must hold whatever inode numbers the driver gives.
void TestFatVolume::moveOntoAnotherDisk()
{
    QFETCH(QString, options);
    m_mountOptions = options;
    REQUIRE_CARD();
    const QString source = m_card->root() + QStringLiteral("/DSC_2.JPG");
    const QString destination = m_dir->path(QStringLiteral("DSC_2.JPG"));
    MoveFileTo(source, destination);
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(contents(destination), QByteArray("second picture"));
}

// FUSE passes no ioctl to fusefat, so the DOS bits set on the card (hidden, read-only)
// cannot be read through it: the attributes come from the mode and the name, as on any
// volume that keeps none, and the folder scan agrees with the single query.
void TestFatVolume::attributesThroughFuse()
{
    REQUIRE_CARD();
    const QString root = m_card->root() + QLatin1Char('/');
    QFile dotted(root + QStringLiteral(".thumbs"));
    QVERIFY(dotted.open(QIODevice::WriteOnly));
    dotted.close();
    QCOMPARE(FileGetAttr(root + QStringLiteral("HIDDEN.JPG")), 0);
    QCOMPARE(FileGetAttr(root + QStringLiteral("LOCKED.JPG")), 0);
    QCOMPARE(FileGetAttr(root + QStringLiteral(".thumbs")), faHidden);
    for (const FoundEntry &entry : findEntries(m_card->root(), FindDetail::Full))
        QCOMPARE(entry.attributes, FileGetAttr(root + entry.name));
}

void TestFatVolume::killedCopyLeavesNothingForGood_data()
{
    volumeIgnoresCase_data();
}

namespace {

// The temporaries of copies on the card, by the writer's own pattern.
QStringList temporariesIn(const QString &folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.~bw[a-z0-9]{8}$"));
    return namesIn(folder).filter(pattern);
}

// Starts a copy of `source` onto `destination` in a child, which stops once the first
// megabytes have arrived and goes on when its input ends.
bool startPausedCopy(QProcess &child, const QString &source, const QString &destination)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(CopySource), source);
    environment.insert(QLatin1String(CopyDestination), destination);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), TestMain::childArguments("paused-copy"));
    while (child.waitForReadyRead(60000))
        if (child.readAll().contains("paused"))
            return true;
    return false;
}

} // namespace

// A copy onto the card killed with -9 leaves its temporary there; the next write into that
// folder removes it, and leaves alone both the temporary of a copy still under way and every
// file that only looks like a temporary.
void TestFatVolume::killedCopyLeavesNothingForGood()
{
    QFETCH(QString, options);
    m_mountOptions = options;
    m_cardKilobytes = 32768;
    REQUIRE_CARD();
    const QString root = m_card->root() + QLatin1Char('/');
    const QStringList lookalikes {QStringLiteral(".~bwABCDEFGH"), QStringLiteral(".~bw1234567"),
        QStringLiteral(".~bw123456789"), QStringLiteral("x.~bwabcdefgh"), QStringLiteral(".~bwabcd-fgh"),
        QStringLiteral(".~bwabcdefgh.jpg")};
    for (const QString &name : lookalikes) {
        QFile file(root + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not ours") == 8);
    }
    QVERIFY(QDir().mkdir(root + QStringLiteral(".~bwfolder00")));
    const QByteArray bytes = patternBytes(9 * 1024 * 1024, 6);
    const QString source = m_dir->makeFile(QStringLiteral("big.jpg"), bytes);

    QProcess killed;
    QVERIFY2(startPausedCopy(killed, source, root + QStringLiteral("KILLED.JPG")), "the copy did not start");
    const QStringList left = temporariesIn(root);
    QCOMPARE(left.size(), 1);
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QCOMPARE(temporariesIn(root), left); // what the kill leaves behind

    QProcess running;
    const auto endRunning = qScopeGuard([&] {
        running.kill();
        running.waitForFinished();
    });
    QVERIFY2(
        startPausedCopy(running, source, root + QStringLiteral("RUNNING.JPG")), "the copy did not start");
    QStringList held = temporariesIn(root);
    held.removeOne(left.first());
    QCOMPARE(held.size(), 1);

    CopyFileTo(m_dir->makeFile(QStringLiteral("small.jpg"), "small"), root + QStringLiteral("NEXT.JPG"));
    QCOMPARE(temporariesIn(root), held);
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("KILLED.JPG")));
    QCOMPARE(contents(root + QStringLiteral("NEXT.JPG")), QByteArray("small"));
    for (const QString &name : lookalikes)
        QCOMPARE(contents(root + name), QByteArray("not ours"));
    QVERIFY(QFileInfo(root + QStringLiteral(".~bwfolder00")).isDir());

    // The copy under way goes on to the end undisturbed.
    running.closeWriteChannel();
    QVERIFY(running.waitForFinished(120000));
    QCOMPARE(running.exitCode(), 0);
    QVERIFY(contents(root + QStringLiteral("RUNNING.JPG")) == bytes);
    QCOMPARE(temporariesIn(root), QStringList());
}

void TestFatVolume::killedWritesLoseNoFile_data()
{
    volumeIgnoresCase_data();
}

namespace {

// One write of the child that killedWritesLoseNoFile kills: a copy or a move of `from` onto `to`.
struct PlannedWrite {
    bool move = false;
    QString from;
    QString to;
    QByteArray bytes;
};

// Copies from the other disk, moves from the other disk and moves between two folders of the
// card, in turn: the three ways a file arrives on a card.
QList<PlannedWrite> planWrites(
    const QString &disk, const QString &cardFolder, const QString &cardSource, int trial)
{
    QList<PlannedWrite> plan;
    for (int i = 0; i < 18; ++i) {
        PlannedWrite write;
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i);
        write.move = i % 3 != 0;
        write.from = (i % 3 == 2 ? cardSource : disk) + name;
        write.to = cardFolder + name;
        write.bytes = patternBytes(6000 + 1009 * i, quint32(trial * 100 + i + 1));
        plan << write;
    }
    return plan;
}

} // namespace

// A child copying and moving files onto the card is killed at a random moment, and the next
// write into the folder then cleans up after it: every file's bytes are still whole under a
// real name (where it came from or where it went), no name on the card holds anything but a
// whole file, and nothing hidden of the writes stays behind.
void TestFatVolume::killedWritesLoseNoFile()
{
    QFETCH(QString, options);
    m_mountOptions = options;
    REQUIRE_CARD();
    const quint32 seed = TestMain::killSeed();
    QRandomGenerator random(seed);
    const QString root = m_card->root() + QLatin1Char('/');
    for (int trial = 0; trial < 12; ++trial) {
        const QString disk = m_dir->makeDir(QStringLiteral("disk%1").arg(trial)) + QLatin1Char('/');
        const QString cardFolder = root + QStringLiteral("T%1/").arg(trial);
        const QString cardSource = root + QStringLiteral("S%1/").arg(trial);
        QVERIFY(QDir().mkdir(cardFolder) && QDir().mkdir(cardSource));
        const QList<PlannedWrite> plan = planWrites(disk, cardFolder, cardSource, trial);
        QByteArray planText;
        for (const PlannedWrite &write : plan) {
            QFile file(write.from);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(write.bytes) == write.bytes.size());
            planText += (write.move ? "move\n" : "copy\n") + QFile::encodeName(write.from) + '\n'
                + QFile::encodeName(write.to) + '\n';
        }
        QFile planFile(m_dir->path(QStringLiteral("plan%1").arg(trial)));
        QVERIFY(planFile.open(QIODevice::WriteOnly) && planFile.write(planText) == planText.size());
        planFile.close();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(WritesPlan), planFile.fileName());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), TestMain::childArguments("card-writes"));
        QVERIFY(child.waitForStarted());
        const int completed = int(random.bounded(int(plan.size())));
        for (int seen = 0; seen <= completed;) {
            QVERIFY2(child.waitForReadyRead(60000), "the child wrote nothing");
            while (child.canReadLine())
                seen += child.readLine().startsWith("written ") ? 1 : 0;
        }
        ::usleep(useconds_t(random.bounded(4000))); // the random moment, not a wait for anything
        child.kill();
        QVERIFY(child.waitForFinished());

        // The next write into the folder, by a run of its own, finds what the killed one left.
        CopyFileTo(m_dir->makeFile(QStringLiteral("next%1.jpg").arg(trial), "next"), cardFolder + "NEXT.JPG");
        const QString where = QStringLiteral("trial %1, seed %2: ").arg(trial).arg(seed);
        for (const PlannedWrite &write : plan) {
            const bool atSource = QFileInfo::exists(write.from) && contents(write.from) == write.bytes;
            const bool atDestination = QFileInfo::exists(write.to) && contents(write.to) == write.bytes;
            QVERIFY2(atSource || atDestination, qPrintable(where + write.to + " lost its bytes"));
            QVERIFY2(!QFileInfo::exists(write.to) || atDestination,
                qPrintable(where + write.to + " holds something else than the file"));
        }
        for (const QString &folder : {cardFolder, cardSource})
            QVERIFY2(namesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.~"))).isEmpty(),
                qPrintable(where + namesIn(folder).join(QLatin1Char(','))));
    }
}

namespace {

// The copy that killedCopyLeavesNothingForGood starts: it tells when the first megabytes are on
// the card and waits there until its input ends (or it is killed).
int pausedCopy()
{
    bool paused = false;
    CopyFileTo(qEnvironmentVariable(CopySource), qEnvironmentVariable(CopyDestination), [&](qint64, qint64) {
        if (std::exchange(paused, true))
            return;
        std::printf("paused\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) { }
    });
    return paused ? 0 : 3;
}
const TestMain::Child pausedCopyChild("paused-copy", &pausedCopy);

// The writer that killedWritesLoseNoFile starts and kills: runs its plan, a copy or a move per
// three lines, telling each one done.
int cardWrites()
{
    QFile planFile(qEnvironmentVariable(WritesPlan));
    if (!planFile.open(QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> lines = planFile.readAll().split('\n');
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
        const QString from = QFile::decodeName(lines.at(i + 1));
        const QString to = QFile::decodeName(lines.at(i + 2));
        if (lines.at(i) == "move")
            MoveFileTo(from, to);
        else
            CopyFileTo(from, to);
        std::printf("written %lld\n", static_cast<long long>(i / 3));
        std::fflush(stdout);
    }
    return 0;
}
const TestMain::Child cardWritesChild("card-writes", &cardWrites);

} // namespace

BRINDLEWICK_TEST_MAIN(TestFatVolume)
#include "tst_fatvolume.moc"
