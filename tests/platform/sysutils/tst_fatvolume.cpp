#include "fileops/FmxUtils.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/FindFiles.h"
#include "platform/sysutils/VolumeInfo.h"
#include "tests/support/FatVolume.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>

// The host layer on a real FAT volume, as a camera card is: an image mounted through
// FUSE in a private mount namespace. The volume ignores case in lookups, takes no hard
// link and no unnamed file, and (through FUSE) shows no DOS attribute.
class TestFatVolume : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void volumeIgnoresCase();
    void caseOnlyRename_data();
    void caseOnlyRename();
    void renameNeverReplacesAnotherFile();
    void copyOntoCard_data();
    void copyOntoCard();
    void moveFromAnotherDisk();
    void attributesThroughFuse();

private:
    // Mounts a fresh card with a few files; false (and a failed test) when it cannot.
    bool mountCard();

    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<FatVolume> m_card;
};

namespace {

using namespace TestFiles;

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
    m_card = std::make_unique<FatVolume>(m_dir->path());
    [&] {
        QVERIFY2(m_card->isCreated(), "mkfs.vfat could not make the card image");
        QVERIFY(m_card->addFile(QStringLiteral("DSC_1.JPG"), "first picture"));
        QVERIFY(m_card->addFile(QStringLiteral("DSC_2.JPG"), "second picture"));
        QVERIFY(m_card->addFile(QStringLiteral("HIDDEN.JPG"), "hidden", QStringLiteral("+h")));
        QVERIFY(m_card->addFile(QStringLiteral("LOCKED.JPG"), "locked", QStringLiteral("+r")));
        QString error;
        QVERIFY2(m_card->mount(&error), qPrintable(error));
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

void TestFatVolume::volumeIgnoresCase()
{
    REQUIRE_CARD();
    const VolumeCase volume = volumeCase(m_card->root());
    QVERIFY(volume.preservesCase);
    QVERIFY(!volume.caseSensitive);
    QVERIFY(isSameFile(
        m_card->root() + QStringLiteral("/DSC_1.JPG"), m_card->root() + QStringLiteral("/dsc_1.jpg")));
}

void TestFatVolume::caseOnlyRename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("upper to lower") << QStringLiteral("DSC_1.JPG") << QStringLiteral("dsc_1.jpg");
    QTest::newRow("extension only") << QStringLiteral("DSC_1.JPG") << QStringLiteral("DSC_1.jpg");
    QTest::newRow("spelled in the source's other case")
        << QStringLiteral("dsc_1.jpg") << QStringLiteral("Dsc_1.Jpg");
}

void TestFatVolume::caseOnlyRename()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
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

void TestFatVolume::renameNeverReplacesAnotherFile()
{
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
    QTest::addColumn<QString>("name");
    QTest::newRow("new name") << QStringLiteral("NEW.JPG");
    QTest::newRow("existing name, other case") << QStringLiteral("dsc_2.jpg");
    QTest::newRow("255-character name") << QString(251, QLatin1Char('p')) + QStringLiteral(".jpg");
}

// The volume takes no unnamed file: the copy is written under a short hidden name and
// renamed, and nothing of it stays behind.
void TestFatVolume::copyOntoCard()
{
    QFETCH(QString, name);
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

void TestFatVolume::moveFromAnotherDisk()
{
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

BRINDLEWICK_TEST_MAIN(TestFatVolume)
#include "tst_fatvolume.moc"
