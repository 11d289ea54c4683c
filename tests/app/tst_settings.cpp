// The settings kept between runs, through the real main window: the first start,
// a round trip of every value, stored texts read by the store's own rules, values
// of the wrong type, panes that cannot be restored, a maximised close, a store
// that fails, a damaged file and a store killed part-way.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/registry/TRegistry.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace FileLists;

// The key in the form TRegistry takes. Its last two parts are also the organisation and
// application names that OwnSettings::raw() opens, so both ways of access reach the same store
// file.
const QString settingsKey = QStringLiteral("SOFTWARE\\KESTRAVOLN\\BRINDLEWICK");
// Name of the environment variable through which killedStoreKeepsEveryValue tells the child
// process where its settings folder is.
const char storeLoopFolder[] = "BRINDLEWICK_STORE_LOOP";

// The nineteen values in the order in which a close stores them.
const QStringList storeOrder = {QStringLiteral("CHEMIN/lecteur1"), QStringLiteral("CHEMIN/repertoire1"),
    QStringLiteral("CHEMIN/lecteur2"), QStringLiteral("CHEMIN/repertoire2"),
    QStringLiteral("PREFERENCE/warningdelete"), QStringLiteral("PREFERENCE/heightdir1"),
    QStringLiteral("PREFERENCE/heightdir2"), QStringLiteral("PREFERENCE/Extention1"),
    QStringLiteral("PREFERENCE/Extention2"), QStringLiteral("WINDOW/PlaceFlags"),
    QStringLiteral("WINDOW/PlaceShowCmd"), QStringLiteral("WINDOW/PlaceMinPosX"),
    QStringLiteral("WINDOW/PlaceMinPosY"), QStringLiteral("WINDOW/PlaceMaxPosX"),
    QStringLiteral("WINDOW/PlaceMaxPosY"), QStringLiteral("WINDOW/PlaceNormPosL"),
    QStringLiteral("WINDOW/PlaceNormPosT"), QStringLiteral("WINDOW/PlaceNormPosR"),
    QStringLiteral("WINDOW/PlaceNormPosB")};

// The path is process-wide and counts only for QSettings objects created afterwards; one that
// already exists keeps its file. It must therefore be set before a form, a TRegistry or raw()
// opens the store.
void pointUserSettingsAt(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

// A settings folder of the test's own, so that no test sees another's values.
class OwnSettings {
public:
    // m_dir is built before this body runs, so the folder already exists when the path is set.
    OwnSettings() { pointUserSettingsAt(m_dir.path()); }
    // Runs before m_dir is destroyed, so the process stops pointing at the folder before it goes.
    // A test must let its forms and stores end first, which declaring OwnSettings ahead of them
    // does.
    ~OwnSettings() { pointUserSettingsAt(qEnvironmentVariable("XDG_CONFIG_HOME")); }

    QString folder() const { return m_dir.path(); }
    // On Unix, QSettings places a native store at organisation/application.conf below the user
    // path, and the tests that damage, copy or watch the file rely on that spelling.
    QString fileName() const { return m_dir.path(QStringLiteral("KESTRAVOLN/BRINDLEWICK.conf")); }
    // The store as any program reads it, without the program's rules.
    std::unique_ptr<QSettings> raw() const
    {
        // A new object for each call, so it takes the path in force at that moment: between
        // block() and unblock() it would look under the blocker file. It is handed out by pointer
        // because a QSettings can be neither copied nor moved.
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
            QStringLiteral("KESTRAVOLN"), QStringLiteral("BRINDLEWICK"));
    }
    // Takes a QVariant rather than text so that a test can also store lists, points or bytes,
    // which the program itself does not write.
    void write(const QString &key, const QVariant &value) const
    {
        const auto store = raw();
        store->setValue(key, value);
        // Puts the value in the file at once, before the form under test is built and reads it.
        store->sync();
    }
    // Makes the settings folder a plain file, which nobody, root included, can create folders in.
    void block() const { pointUserSettingsAt(m_dir.makeFile(QStringLiteral("blocker"))); }
    // The blocker file stays in the folder; only the path goes back, so values stored before
    // block() would be found again.
    void unblock() const { pointUserSettingsAt(m_dir.path()); }

private:
    TestDir m_dir;
};

// Sizes and positions are final only once the window is really on screen, so tests call this
// before they compare geometry. It returns false when the window is not exposed within Qt Test's
// default timeout.
bool showAndWait(TForm2 &form)
{
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// The caller keeps the returned object while it builds or closes a form: a modal box opens inside
// that call and would hold the test there if nobody pressed its button. Afterwards answered()
// tells how many boxes came up, and a count of 0 shows that the form stayed silent.
std::unique_ptr<ModalAnswerer> answerBoxes(int times = 1)
{
    return std::unique_ptr<ModalAnswerer>(ModalAnswerer::pressButton(QStringLiteral("OK"), times));
}

// The generation numbers of the nineteen values of a store file, read from a copy so that
// no parsed copy kept by this process stands in for the file; empty when it does not parse.
QList<int> generationsIn(const QString &fileName, const QString &scratch, QString &problem)
{
    // A fresh number for each copy is needed twice over: QFile::copy refuses to overwrite an
    // existing file, and QSettings may reuse what it parsed earlier under the same path.
    static int copies = 0;
    const QString copy = scratch + QStringLiteral("/copy%1.conf").arg(++copies);
    if (!QFile::copy(fileName, copy)) {
        problem = QStringLiteral("the store file is missing");
        return {};
    }
    // A copy under a free name can only be opened by file name, which needs an explicit format; on
    // Unix the native format is the same INI text.
    QSettings store(copy, QSettings::IniFormat);
    if (store.status() != QSettings::NoError) {
        problem = QStringLiteral("the store file does not parse");
        return {};
    }
    QList<int> generations;
    for (const QString &key : storeOrder) {
        const QVariant value = store.value(key);
        bool number = false;
        const int generation = value.toString().toInt(&number);
        // A missing key yields an invalid variant, whose type is not QString, so a lost value
        // fails here as well as one of another type or a text such as "12a".
        if (value.typeId() != QMetaType::QString || !number) {
            problem = key + QStringLiteral(" is lost or not a number: ") + value.toString();
            return {};
        }
        generations << generation;
    }
    return generations;
}

// Counts what happens to one file of a folder through inotify: the renames onto its name.
class FolderWrites {
public:
    // The watch is on the folder, not on the file: a watch on the file would stay with the old
    // inode when a new file is renamed over it. The folder must already exist. The descriptor is
    // non-blocking so that renamesOntoFile can read until the queue is empty.
    FolderWrites(const QString &folder, const QString &fileName)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_fileName(QFile::encodeName(fileName))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO) < 0) {
            ::close(m_fd);
            // From here -1 means "not watching": watching() reports it, and the destructor then
            // has nothing to close.
            m_fd = -1;
        }
    }
    ~FolderWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor; a copy would close the same one a second time.
    FolderWrites(const FolderWrites &) = delete;
    FolderWrites &operator=(const FolderWrites &) = delete;

    bool watching() const { return m_fd >= 0; }
    // Drains the queued events and returns the total since construction, not since the last call.
    // A rename is queued by the time it returns to the program, so the count is complete right
    // after a synchronous close.
    int renamesOntoFile()
    {
        // Aligned so that the bytes can be read as inotify_event records. The kernel hands over
        // whole records only, so none is split between two reads.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            // An empty queue ends the loop too: a non-blocking read then returns -1.
            if (got <= 0)
                return m_renames;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // len is 0 for an event without a name. Otherwise the name is padded with zero
                // bytes, so it is compared as a C string and not by length.
                if (event->len > 0 && m_fileName == event->name)
                    ++m_renames;
                // The records vary in size. "BRINDLEWICK.conf" has 16 characters, 17 with its end
                // byte, padded to 32; with the 16-byte header the step is 48.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    // Held in the file system's encoding, the form in which the kernel reports names.
    QByteArray m_fileName;
    int m_renames = 0;
};

// The writer that killedStoreKeepsEveryValue starts and kills: stores numbered generations of
// all nineteen values in the order of a close, forever, each carrying on the unfinished one.
int storeLoop()
{
    // Without a folder the child ends with code 2 instead of writing to whatever store the process
    // would otherwise use. With one it never returns, and only a kill ends it.
    const QString folder = qEnvironmentVariable(storeLoopFolder);
    if (folder.isEmpty())
        return 2;
    pointUserSettingsAt(folder);
    TRegistry registry;
    registry.openKey(settingsKey, true);
    // Starts from the smallest stored generation, a missing value counting as 0. After a kill that
    // left 8, 8, 7, ..., 7 the smallest is 7, so the loop writes 8 again and completes it. Going
    // on from the largest would write 9 over a store still holding 7, and a second kill could
    // leave three generations mixed.
    int generation = std::numeric_limits<int>::max();
    for (const QString &key : storeOrder)
        generation = qMin(generation,
            registry.readInteger(key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1), 0));
    for (;;) {
        ++generation;
        // One beginUpdate/endUpdate pair encloses a whole generation, so the parent's kill can
        // fall before, inside or after the store of the full set.
        registry.beginUpdate();
        for (const QString &key : storeOrder)
            registry.writeInteger(
                key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1), generation);
        registry.endUpdate();
        // Printed only after endUpdate, so each line the parent reads stands for a finished store.
        std::printf("generation %d\n", generation);
        // Output to a pipe is buffered in blocks; without the flush the parent would wait for
        // lines that are still inside the child.
        std::fflush(stdout);
    }
}
// Registers storeLoop when the program starts, before main. The name must equal the one given to
// TestMain::childArguments in killedStoreKeepsEveryValue.
const TestMain::Child storeLoopChild("store-loop", &storeLoop);

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one of the same
// name ending in _data. Tests that build a form declare TwoDrives and OwnSettings before it, so
// that the drives and the settings folder outlive the window that uses them.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Nothing is written to the store beforehand, so whatever the form shows comes from its own
    // defaults, and no message box may appear for the missing values.
    void firstStartTakesTheDefaults()
    {
        TwoDrives drives;
        OwnSettings settings;
        const auto boxes = answerBoxes();
        TForm2 form(drives.table);
        QCOMPARE(boxes->answered(), 0);
        // The tabled drive and folder name nothing here: both panes open where the program started.
        QCOMPARE(form.lecteur->drive(), drives.a);
        QCOMPARE(form.repert_list->directory(), drives.a);
        QCOMPARE(form.lecteur2->drive(), drives.a);
        QCOMPARE(form.repert_list2->directory(), drives.a);
        QCOMPARE(form.pane1().path(), drives.a + QLatin1Char('/'));
        QCOMPARE(form.pane2().path(), drives.a + QLatin1Char('/'));
        QVERIFY(form.Warning->isChecked());
        QCOMPARE(form.RadioExt1->itemIndex(), 0);
        QCOMPARE(form.RadioExt2->itemIndex(), 0);

        QVERIFY(showAndWait(form));
        QCOMPARE(form.size(), QSize(628, 439));
        QCOMPARE(form.pos(), QPoint(83, 90));
        // The layout is done by events after the window appears, hence the retrying comparisons
        // for the heights.
        QTRY_COMPARE(form.Panel6->height(), 439);
        QCOMPARE(form.Panel5->height(), 439);
        // Integer arithmetic: 439 / 2 is 219, less 25 gives 194.
        QTRY_COMPARE(form.repert_list->height(), 439 / 2 - 25);
        QTRY_COMPARE(form.repert_list2->height(), 439 / 2 - 25);
        QCOMPARE(boxes->answered(), 0);
    }

    // Changes the settings in a first form, closes it, checks the stored texts without the
    // program's help, then builds a second form and checks that it shows the same state.
    void everyValueMakesTheRoundTrip()
    {
        TwoDrives drives;
        OwnSettings settings;
        const QString photos = drives.dir.makeDir(QStringLiteral("A/Photos"));
        const QString pictures = drives.dir.makeDir(QStringLiteral("B/Pictures"));
        // Names with mixed cases and extensions, so that the file list of the second form shows
        // which filter was restored.
        for (const char *name : {"a.jpg", "b.bmp", "c.JPG", "d.gif", "e.jpeg", "f.ico"})
            drives.dir.makeFile(QStringLiteral("B/Pictures/") + QLatin1String(name));
        QRect client;
        QRect frame;
        {
            // The block ends the first form's life before the store is read and the second form is
            // built.
            TForm2 form(drives.table);
            QVERIFY(showAndWait(form));
            form.repert_list->setDirectory(photos);
            form.lecteur2->setDrive(drives.b);
            form.repert_list2->setDirectory(pictures);
            // Every setting is moved off its first-start value, and the two panes get different
            // ones. A value that was not stored, or was swapped between panes, would show up
            // later.
            form.RadioExt1->setItemIndex(2);
            form.RadioExt2->setItemIndex(1);
            form.Warning->setChecked(false);
            // Whole on the 800 x 600 screen of the offscreen platform, frame included.
            form.setGeometry(60, 50, 700, 520);
            // The columns must have their new height before the splitters are set, or the resize
            // still to come could move the 120 and 150 again.
            QTRY_COMPARE(form.Panel6->height(), 520);
            QTRY_COMPARE(form.Panel5->height(), 520);
            form.Splitter4->setSizes({120, 1000});
            form.Splitter5->setSizes({150, 1000});
            QTRY_COMPARE(form.repert_list->height(), 120);
            QTRY_COMPARE(form.repert_list2->height(), 150);
            // Both rectangles are taken while the window is open: the store holds the outer frame,
            // while the restored window is checked by its inner geometry as well.
            client = form.geometry();
            frame = form.frameGeometry();
            QVERIFY(form.close());
        }

        // Every value is text, as tabled.
        const auto store = settings.raw();
        // The equal count shows that a close stores these values and no others.
        QCOMPARE(store->allKeys().size(), storeOrder.size());
        for (const QString &key : storeOrder)
            QVERIFY2(store->value(key).typeId() == QMetaType::QString, qPrintable(key));
        QCOMPARE(store->value(QStringLiteral("CHEMIN/lecteur1")).toString(), drives.a);
        QCOMPARE(store->value(QStringLiteral("CHEMIN/repertoire1")).toString(), photos);
        QCOMPARE(store->value(QStringLiteral("CHEMIN/lecteur2")).toString(), drives.b);
        QCOMPARE(store->value(QStringLiteral("CHEMIN/repertoire2")).toString(), pictures);
        QCOMPARE(store->value(QStringLiteral("PREFERENCE/warningdelete")).toString(), QStringLiteral("0"));
        QCOMPARE(store->value(QStringLiteral("PREFERENCE/heightdir1")).toString(), QStringLiteral("120"));
        QCOMPARE(store->value(QStringLiteral("PREFERENCE/heightdir2")).toString(), QStringLiteral("150"));
        QCOMPARE(store->value(QStringLiteral("PREFERENCE/Extention1")).toString(), QStringLiteral("2"));
        QCOMPARE(store->value(QStringLiteral("PREFERENCE/Extention2")).toString(), QStringLiteral("1"));
        // "1" stands for a window that is neither maximised nor minimised here;
        // maximisedCloseStoresTheNormalRectangle expects "3".
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceShowCmd")).toString(), QStringLiteral("1"));
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceNormPosL")).toInt(), frame.left());
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceNormPosT")).toInt(), frame.top());
        // The stored right edge is left plus width, one more than QRect::right(). A frame from 60
        // with width 700 would be stored as 760, while right() gives 759. The bottom edge follows
        // the same rule.
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceNormPosR")).toInt(), frame.left() + frame.width());
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceNormPosB")).toInt(), frame.top() + frame.height());

        // Somewhere else in the meantime: the stored values win at the next start.
        drives.table.current().set(drives.a);
        const auto boxes = answerBoxes();
        TForm2 form(drives.table);
        QCOMPARE(boxes->answered(), 0);
        QCOMPARE(form.lecteur->drive(), drives.a);
        QCOMPARE(form.repert_list->directory(), photos);
        QCOMPARE(form.lecteur2->drive(), drives.b);
        QCOMPARE(form.repert_list2->directory(), pictures);
        QCOMPARE(form.pane2().path(), pictures + QLatin1Char('/'));
        QVERIFY(!form.Warning->isChecked());
        QCOMPARE(form.RadioExt1->itemIndex(), 2);
        QCOMPARE(form.RadioExt2->itemIndex(), 1);
        // Filter index 1 lists .jpg in either case but not .jpeg, so two of the six files remain.
        QCOMPARE(items(*form.filtre_rep2), (QStringList {"a.jpg", "c.JPG"}));
        QVERIFY(showAndWait(form));
        // The inner rectangle comes back only if the restore takes the frame off the stored outer
        // one; applying the outer size as the inner one would make the window grow at each start.
        QTRY_COMPARE(form.geometry(), client);
        QCOMPARE(form.frameGeometry(), frame);
        QTRY_COMPARE(form.repert_list->height(), 120);
        QTRY_COMPARE(form.repert_list2->height(), 150);
    }

    void folderListHeightText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height"); // -1: the default
        // Hexadecimal with either prefix is accepted: 0x80 is 8 * 16 = 128, and 0X7f is 7 * 16 +
        // 15 = 127.
        QTest::newRow("0x80") << QStringLiteral("0x80") << 128;
        QTest::newRow("0X7f") << QStringLiteral("0X7f") << 127;
        QTest::newRow("decimal") << QStringLiteral("141") << 141;
        // Text after the digits makes the whole value unusable: the default is taken, not 12.
        QTest::newRow("12abc") << QStringLiteral("12abc") << -1;
        QTest::newRow("0x alone") << QStringLiteral("0x") << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void folderListHeightText()
    {
        QFETCH(QString, text);
        QFETCH(int, height);
        TwoDrives drives;
        OwnSettings settings;
        settings.write(QStringLiteral("PREFERENCE/heightdir1"), text);
        settings.write(QStringLiteral("PREFERENCE/heightdir2"), text);
        const auto boxes = answerBoxes();
        TForm2 form(drives.table);
        QVERIFY(showAndWait(form));
        // A row with -1 expects the default of 439 / 2 - 25 = 194. Unreadable text is not an error
        // to the user either, as the box count below shows.
        const int expected = height < 0 ? 439 / 2 - 25 : height;
        QTRY_COMPARE(form.repert_list->height(), expected);
        QTRY_COMPARE(form.repert_list2->height(), expected);
        QCOMPARE(boxes->answered(), 0);
    }

    // A stored placement without stored heights: each folder list takes half its column less 25
    // pixels, the column as the window shows it, inside its frame, not the frame's outer height.
    void defaultFolderListHeightWithAStoredPlacement_data()
    {
        QTest::addColumn<int>("outerHeight");
        QTest::newRow("design size") << 466;
        QTest::newRow("taller") << 540;
    }

    void defaultFolderListHeightWithAStoredPlacement()
    {
        QFETCH(int, outerHeight);
        TwoDrives drives;
        OwnSettings settings;
        settings.write(QStringLiteral("WINDOW/PlaceNormPosL"), QStringLiteral("83"));
        settings.write(QStringLiteral("WINDOW/PlaceNormPosT"), QStringLiteral("40"));
        settings.write(QStringLiteral("WINDOW/PlaceNormPosR"), QStringLiteral("719"));
        // The stored bottom edge is top plus height: 40 + 466 = 506 or 40 + 540 = 580, both within
        // the 600-pixel screen.
        settings.write(QStringLiteral("WINDOW/PlaceNormPosB"), QString::number(40 + outerHeight));
        TForm2 form(drives.table);
        QVERIFY(showAndWait(form));
        QTRY_COMPARE(form.frameGeometry().height(), outerHeight);
        // Read from the window because the thickness of the frame belongs to the platform. If a
        // 466-pixel frame leaves 439 inside, the list gets 194; half of the outer height less 25
        // would give 208.
        const int inner = form.height();
        QVERIFY(inner < outerHeight);
        QTRY_COMPARE(form.Panel6->height(), inner);
        QTRY_COMPARE(form.repert_list->height(), inner / 2 - 25);
        QTRY_COMPARE(form.repert_list2->height(), inner / 2 - 25);
        // Set once: a later resize of the window leaves the lists as they are.
        form.resize(form.width(), inner - 40);
        // Waiting for the column to shrink first matters: the unchanged list height would prove
        // nothing if the new layout had not run yet.
        QTRY_COMPARE(form.Panel6->height(), inner - 40);
        QCOMPARE(form.repert_list->height(), inner / 2 - 25);
    }

    void valueOfTheWrongType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // True when the faulty value is read after the panes, so that they are already restored
        // when the restore stops.
        QTest::addColumn<bool>("panesRestored");
        const QString showCmd = QStringLiteral("WINDOW/PlaceShowCmd");
        QTest::newRow("PlaceShowCmd list") << showCmd << QVariant(QStringList {"1", "2"}) << false;
        QTest::newRow("PlaceShowCmd rectangle") << showCmd << QVariant(QRect(1, 2, 3, 4)) << false;
        // The length is passed because the bytes contain zeros, at which a plain C string would
        // end.
        QTest::newRow("PlaceShowCmd bytes") << showCmd << QVariant(QByteArray("\3\0\0\0", 4)) << false;
        QTest::newRow("lecteur1 list")
            << QStringLiteral("CHEMIN/lecteur1") << QVariant(QStringList {"a", "b"}) << false;
        QTest::newRow("heightdir1 point")
            << QStringLiteral("PREFERENCE/heightdir1") << QVariant(QPoint(40, 2)) << true;
    }

    // Stores a valid set of values, replaces or adds one of the wrong type, and checks how far the
    // restore got: what is read before that value is applied, what is read after it keeps its
    // default.
    void valueOfTheWrongType()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, panesRestored);
        TwoDrives drives;
        OwnSettings settings;
        const QString stored = drives.dir.makeDir(QStringLiteral("B/Stored"));
        settings.write(QStringLiteral("WINDOW/PlaceNormPosL"), QStringLiteral("200"));
        settings.write(QStringLiteral("WINDOW/PlaceNormPosT"), QStringLiteral("150"));
        settings.write(QStringLiteral("WINDOW/PlaceNormPosR"), QStringLiteral("780"));
        settings.write(QStringLiteral("WINDOW/PlaceNormPosB"), QStringLiteral("590"));
        for (const char *pane : {"1", "2"}) {
            settings.write(QStringLiteral("CHEMIN/lecteur") + QLatin1String(pane), drives.b);
            settings.write(QStringLiteral("CHEMIN/repertoire") + QLatin1String(pane), stored);
        }
        settings.write(QStringLiteral("PREFERENCE/warningdelete"), QStringLiteral("0"));
        settings.write(QStringLiteral("PREFERENCE/Extention1"), QStringLiteral("2"));
        // Written last, so that it replaces the valid lecteur1 stored by the loop above in the row
        // that names it.
        settings.write(name, value);
        // Makes sure the value still reads back as something other than text; otherwise the row
        // would test an ordinary value.
        QVERIFY(settings.raw()->value(name).typeId() != QMetaType::QString);

        const auto boxes = answerBoxes();
        TForm2 form(drives.table);
        // The message names the value without its section: "WINDOW/PlaceShowCmd" becomes
        // "PlaceShowCmd".
        const QString valueName = name.section(QLatin1Char('/'), 1);
        // Exactly one box, since the restore stops at the first value it cannot read.
        QCOMPARE(boxes->answered(), 1);
        QCOMPARE(boxes->seenTexts(),
            QStringList {QStringLiteral("Type de données incorrect pour '%1'").arg(valueName)});

        // The restore ended at that value; the rest of the start-up still ran.
        const QString folder = panesRestored ? stored : drives.a;
        QCOMPARE(form.repert_list->directory(), folder);
        QCOMPARE(form.repert_list2->directory(), folder);
        QCOMPARE(form.pane1().path(), folder + QLatin1Char('/'));
        QCOMPARE(form.pane2().path(), folder + QLatin1Char('/'));
        // The stored "0" would uncheck the box. It is read after the panes but before heightdir1,
        // so only the heightdir1 row sees it applied. Extention1 comes later still, and its stored
        // 2 is not reached in any row.
        QCOMPARE(form.Warning->isChecked(), !panesRestored);
        QCOMPARE(form.RadioExt1->itemIndex(), 0);
        QCOMPARE(form.ListPath->count(), form.lecteur->count() + 1);
        QCOMPARE(form.ListPath2->count(), form.lecteur2->count() + 1);
        QVERIFY(!form.BtnRacine2->icon().isNull());
        QVERIFY(!form.BtnPrecRep2->icon().isNull());
        QVERIFY(showAndWait(form));
        // The placement comes first: only an error in it leaves the window at its design bounds.
        if (name.startsWith(QLatin1String("WINDOW/")))
            QCOMPARE(form.geometry().size(), QSize(628, 439));
        else
            QCOMPARE(form.frameGeometry().topLeft(), QPoint(200, 150));
    }

    // Each row gives the two stored drives and folders, then the folders where the panes must end
    // up.
    void paneThatCannotBeRestored_data()
    {
        QTest::addColumn<QString>("lecteur1");
        QTest::addColumn<QString>("repertoire1");
        QTest::addColumn<QString>("lecteur2");
        QTest::addColumn<QString>("repertoire2");
        QTest::addColumn<QString>("pane1");
        QTest::addColumn<QString>("pane2");
        // Drive A is "A", B is "B", folders are relative to the test's drives' parent; "*" a folder
        // outside every drive.
        QTest::newRow("pane 1 folder gone: the stored drive's current folder") << "B"
                                                                               << "B/Gone"
                                                                               << "A"
                                                                               << "A/Photos"
                                                                               << "B"
                                                                               << "A/Photos";
        QTest::newRow("pane 2 folder gone") << "A"
                                            << "A/Photos"
                                            << "B"
                                            << "B/Gone"
                                            << "A/Photos"
                                            << "B";
        QTest::newRow("pane 1 drive not mounted: the start folder") << "*"
                                                                    << "*"
                                                                    << "B"
                                                                    << "B/Pictures"
                                                                    << "A"
                                                                    << "B/Pictures";
        QTest::newRow("pane 2 drive not mounted: where pane 1 went") << "A"
                                                                     << "A/Photos"
                                                                     << "*"
                                                                     << "*"
                                                                     << "A/Photos"
                                                                     << "A/Photos";
        // The folder outweighs the drive stored with it: pane 1 has drive A but a folder on B, and
        // must open on B.
        QTest::newRow("folder on the other drive") << "A"
                                                   << "B/Pictures"
                                                   << "B"
                                                   << "A/Photos"
                                                   << "B/Pictures"
                                                   << "A/Photos";
        // A folder that is not an absolute path, or is empty, is not used, and the pane opens at
        // its stored drive.
        QTest::newRow("relative folder") << "B"
                                         << "Pictures"
                                         << "B"
                                         << ""
                                         << "B"
                                         << "B";
    }

    void paneThatCannotBeRestored()
    {
        QFETCH(QString, lecteur1);
        QFETCH(QString, repertoire1);
        QFETCH(QString, lecteur2);
        QFETCH(QString, repertoire2);
        QFETCH(QString, pane1);
        QFETCH(QString, pane2);
        TwoDrives drives;
        OwnSettings settings;
        drives.dir.makeDir(QStringLiteral("A/Photos"));
        drives.dir.makeDir(QStringLiteral("B/Pictures"));
        const QString unmounted = drives.dir.makeDir(QStringLiteral("Elsewhere"));
        // Turns a row's short form into a real path; "*" becomes an existing folder that lies on
        // neither drive.
        const auto absolute = [&](const QString &relative) {
            return relative == QLatin1String("*") ? unmounted : drives.dir.path(relative);
        };
        settings.write(QStringLiteral("CHEMIN/lecteur1"), absolute(lecteur1));
        // Only a text with a slash, or "*", is made absolute. "Pictures" and the empty text go
        // into the store as they are, which is the point of the relative row.
        settings.write(QStringLiteral("CHEMIN/repertoire1"),
            repertoire1.contains(QLatin1Char('/')) || repertoire1 == QLatin1String("*")
                ? absolute(repertoire1)
                : repertoire1);
        settings.write(QStringLiteral("CHEMIN/lecteur2"), absolute(lecteur2));
        settings.write(QStringLiteral("CHEMIN/repertoire2"),
            repertoire2.contains(QLatin1Char('/')) || repertoire2 == QLatin1String("*")
                ? absolute(repertoire2)
                : repertoire2);
        const auto boxes = answerBoxes();
        TForm2 form(drives.table);
        // Every one of these fallbacks is silent.
        QCOMPARE(boxes->answered(), 0);
        QCOMPARE(form.repert_list->directory(), absolute(pane1));
        QCOMPARE(form.repert_list2->directory(), absolute(pane2));
        // The first letter of the expected folder names its drive: "B/Pictures" gives "B". The
        // drive box must therefore follow the pane even where another drive was stored.
        QCOMPARE(form.lecteur->drive(), absolute(pane1.left(1)));
        QCOMPARE(form.lecteur2->drive(), absolute(pane2.left(1)));
        QCOMPARE(form.pane1().path(), absolute(pane1) + QLatin1Char('/'));
        QCOMPARE(form.pane2().path(), absolute(pane2) + QLatin1Char('/'));
    }

    void maximisedCloseStoresTheNormalRectangle()
    {
        TwoDrives drives;
        OwnSettings settings;
        QRect normal;
        {
            TForm2 form(drives.table);
            QVERIFY(showAndWait(form));
            form.setGeometry(100, 120, 640, 480);
            // The position must have been applied before the frame is read in the next step.
            QTRY_COMPARE(form.geometry(), QRect(100, 120, 640, 480));
            // Taken before maximising, because afterwards frameGeometry() describes the maximised
            // window.
            normal = form.frameGeometry();
            form.showMaximized();
            QTRY_VERIFY(form.isMaximized());
            QVERIFY(form.close());
        }
        const auto store = settings.raw();
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceShowCmd")).toString(), QStringLiteral("3"));
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceNormPosL")).toInt(), normal.left());
        QCOMPARE(store->value(QStringLiteral("WINDOW/PlaceNormPosT")).toInt(), normal.top());
        QCOMPARE(
            store->value(QStringLiteral("WINDOW/PlaceNormPosR")).toInt(), normal.left() + normal.width());
        QCOMPARE(
            store->value(QStringLiteral("WINDOW/PlaceNormPosB")).toInt(), normal.top() + normal.height());

        // The next start is maximised over that rectangle, and a close stores it again unchanged.
        QMap<QString, QString> first;
        for (const QString &key : storeOrder)
            first[key] = store->value(key).toString();
        TForm2 form(drives.table);
        QVERIFY(showAndWait(form));
        QTRY_VERIFY(form.isMaximized());
        // normalGeometry() leaves out the frame, so it is compared with the inner size set above.
        QCOMPARE(form.normalGeometry().size(), QSize(640, 480));
        QVERIFY(form.close());
        // An error of a frame's thickness in either direction, storing or restoring, would make
        // the rectangle drift from run to run and show here.
        for (const QString &key : storeOrder)
            QCOMPARE(settings.raw()->value(key).toString(), first[key]);
    }

    void failedStoreKeepsTheWindowOpen_data()
    {
        // True puts a folder where the settings file belongs; false makes the settings folder
        // itself a plain file.
        QTest::addColumn<bool>("fileExisted");
        QTest::newRow("settings folder is a file") << false;
        QTest::newRow("settings file is a folder") << true;
    }

    void failedStoreKeepsTheWindowOpen()
    {
        QFETCH(bool, fileExisted);
        TwoDrives drives;
        OwnSettings settings;
        // The form is built while the store still works, so the close alone meets the failure.
        TForm2 form(drives.table);
        QVERIFY(showAndWait(form));
        // Both refuse a write even to root.
        if (fileExisted)
            QVERIFY(QDir().mkpath(settings.fileName()));
        else
            settings.block();
        const auto boxes = answerBoxes();
        // close() returns false when the window refuses the close event. A window that closed here
        // would lose the user's settings without a second chance.
        QVERIFY(!form.close());
        QCOMPARE(boxes->seenTexts(), QStringList {QStringLiteral("Erreur de création de la clé CHEMIN.")});
        QVERIFY(form.isVisible());

        // Once the store can be written again, the window closes.
        if (fileExisted)
            QVERIFY(QDir(settings.fileName()).removeRecursively());
        else
            settings.unblock();
        QVERIFY(form.close());
        // Still the one box from the failed attempt, so the second close raised none.
        QCOMPARE(boxes->answered(), 1);
        QCOMPARE(settings.raw()->allKeys().size(), storeOrder.size());
    }

    void failedStoreInAReadOnlyFolderKeepsTheOldValues()
    {
        // Root may write to a folder whatever its permission bits say, so under root the test runs
        // itself again as an unprivileged user and leaves the checks to that run.
        if (NobodyRun::isRoot()) {
            NobodyRun::verifyAsNobody({QStringLiteral("failedStoreInAReadOnlyFolderKeepsTheOldValues")});
            return;
        }
        TwoDrives drives;
        OwnSettings settings;
        TForm2 form(drives.table);
        QVERIFY(showAndWait(form));
        QVERIFY(form.close());
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        const QString folder = QFileInfo(settings.fileName()).path();
        const auto permissions = QFile::permissions(folder);
        // A failed check returns from the test early, so the permissions are put back by a guard.
        // Declared after settings, it runs before that folder is removed.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, permissions); });
        // Without the write bit no file can be created in the folder or renamed into it, while the
        // existing one can still be read.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(showAndWait(form));
        // Gives the close something different to store. Without a change, the byte comparison at
        // the end could pass even if the file had been rewritten.
        form.Warning->setChecked(false);
        const auto boxes = answerBoxes();
        QVERIFY(!form.close());
        // The failure shows one step later than with a blocked folder: the key can be opened
        // because the file is there, and the first value stored is the one reported.
        QCOMPARE(boxes->seenTexts(),
            QStringList {QStringLiteral("Erreur à définition des données pour 'lecteur1'")});
        QVERIFY(form.isVisible());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void closeWritesALargeFileOnce()
    {
        TwoDrives drives;
        OwnSettings settings;
        // Other programs' sections make the file large: each rewrite of it costs.
        {
            // The block destroys this store before the form opens the file.
            const auto store = settings.raw();
            for (int section = 0; section < 200; ++section)
                for (int value = 0; value < 100; ++value)
                    store->setValue(QStringLiteral("OTHER%1/value%2").arg(section).arg(value),
                        QStringLiteral("text of value %1 in section %2").arg(value).arg(section));
            store->sync();
            QCOMPARE(store->status(), QSettings::NoError);
        }
        TForm2 form(drives.table);
        QVERIFY(showAndWait(form));
        // Set up just before the close, so that the writes that built the file are not counted.
        // The folder exists by now because the store above has been written.
        FolderWrites writes(QFileInfo(settings.fileName()).path(), QFileInfo(settings.fileName()).fileName());
        QVERIFY(writes.watching());
        QVERIFY(form.close());
        // The file is replaced as a whole, so each write of it is one rename onto its name.
        QCOMPARE(writes.renamesOntoFile(), 1);
        const auto store = settings.raw();
        // 200 * 100 foreign values plus the program's 19 make 20019: the rewrite must carry the
        // other sections over as well as its own.
        QCOMPARE(store->allKeys().size(), 200 * 100 + storeOrder.size());
        QCOMPARE(store->value(QStringLiteral("OTHER199/value99")).toString(),
            QStringLiteral("text of value 99 in section 199"));
        QCOMPARE(
            store->value(QStringLiteral("CHEMIN/repertoire2")).toString(), form.repert_list2->directory());
    }

    void damagedFileStartsWithTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QByteArray noise(4096, '\0');
        // A fixed seed gives the same noise in every run, so a failure can be repeated.
        QRandomGenerator generator(20240613);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        QTest::newRow("noise") << noise;
        QTest::newRow("zeros") << QByteArray(2000, '\0');
        QTest::newRow("broken lines") << QByteArray("[CHEMIN\nlecteur1\n=\n[PREFERENCE]]\nheightdir1=\"12\n"
                                                    "[WINDOW]\nPlaceNormPosR=@Variant(\\0\\0\nPlace");
        // The empty contents are only a mark: the test cuts the file it has just had written,
        // whose text depends on the temporary paths.
        QTest::newRow("truncated") << QByteArray();
    }

    // Lets one form write a good store with values unlike the defaults, damages the file, and
    // checks that the next start is silent and that the close after it repairs the store.
    void damagedFileStartsWithTheDefaults()
    {
        QFETCH(QByteArray, contents);
        TwoDrives drives;
        OwnSettings settings;
        const QString photos = drives.dir.makeDir(QStringLiteral("B/Photos"));
        {
            TForm2 form(drives.table);
            form.repert_list->setDirectory(photos);
            form.Warning->setChecked(false);
            form.RadioExt2->setItemIndex(3);
            // The form was never shown, but close() sends its event to a hidden window too, and
            // that is what stores the values.
            QVERIFY(form.close());
        }
        QFile file(settings.fileName());
        if (contents.isEmpty()) {
            // Cut in the middle of pane 1's folder: what comes before it still counts.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll();
            file.close();
            const qsizetype cut = whole.indexOf("repertoire1=");
            QVERIFY(cut > 0);
            // Keeps three letters of the folder's name, so that ".../B/Photos" ends as
            // ".../B/Pho", a folder that does not exist. The drive stored before it is intact.
            contents = whole.left(whole.indexOf("Photos", cut) + 3);
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
        file.close();

        // The first form moved to drive B; this puts the program back on A, where panes without
        // usable values must open.
        drives.table.current().set(drives.a);
        const auto boxes = answerBoxes();
        TForm2 form(drives.table);
        QCOMPARE(boxes->answered(), 0);
        const bool truncated = QTest::currentDataTag() == QLatin1String("truncated");
        // Drive B could be selected: its folder remembered in this run is where the pane opens.
        QCOMPARE(form.repert_list->directory(), truncated ? photos : drives.a);
        // The defaults hold in the truncated row too, since these values came after the cut.
        QVERIFY(form.Warning->isChecked());
        QCOMPARE(form.RadioExt2->itemIndex(), 0);
        QVERIFY(showAndWait(form));
        QCOMPARE(form.size(), QSize(628, 439));

        // The next close writes a whole store again.
        QVERIFY(form.close());
        QCOMPARE(boxes->answered(), 0);
        const auto store = settings.raw();
        QCOMPARE(store->status(), QSettings::NoError);
        for (const QString &key : storeOrder)
            QVERIFY2(store->value(key).typeId() == QMetaType::QString, qPrintable(key));
    }

    // Kills a process that stores without pause, twenty times at random moments, and requires
    // after each kill that the file parses, holds every value and mixes at most two neighbouring
    // generations.
    void killedStoreKeepsEveryValue()
    {
        OwnSettings settings;
        // Lies beside the store's folder rather than in it, so the copies and the child's
        // temporary files stay away from the file under test.
        const QString scratch = QFileInfo(settings.fileName()).path() + QStringLiteral("-scratch");
        QVERIFY(QDir().mkpath(scratch));
        {
            // A complete set of zeros first, so that even a kill before the first finished store
            // finds every value. The block closes this registry before a child opens the same
            // file.
            TRegistry registry;
            registry.openKey(settingsKey, true);
            for (const QString &key : storeOrder)
                registry.writeString(key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1),
                    QStringLiteral("0"));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(storeLoopFolder), settings.folder());
        environment.insert(QStringLiteral("TMPDIR"), scratch); // the child's own home lands there
        // The seed and the number of the kill go into the failure message, so the same random
        // numbers can be drawn again.
        const quint32 seed = TestMain::killSeed();
        QRandomGenerator random(seed);
        int oldest = 0;
        for (int kill = 0; kill < 20; ++kill) {
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), TestMain::childArguments("store-loop"));
            QVERIFY(child.waitForStarted());
            // Let a store or two complete, then kill at a random moment of the next one.
            const int completed = int(random.bounded(3));
            // completed is 0, 1 or 2, and the loop ends only when seen exceeds it, so one to three
            // finished stores are awaited.
            for (int seen = 0; seen <= completed;) {
                QVERIFY(child.waitForReadyRead(60000));
                // Only whole lines are taken; a half-received one stays in the buffer for the next
                // round.
                while (child.canReadLine())
                    seen += child.readLine().startsWith("generation ") ? 1 : 0;
            }
            QTest::qSleep(int(random.bounded(40))); // the random moment, not a wait for anything
            // On Unix this is SIGKILL, which the child cannot catch, so it has no chance to finish
            // or tidy up a write.
            child.kill();
            // The file may be copied only once the child is gone and can no longer change it.
            QVERIFY(child.waitForFinished());

            QString problem;
            const QList<int> generations = generationsIn(settings.fileName(), scratch, problem);
            QVERIFY2(!generations.isEmpty(), qPrintable(problem));
            // A new store is a prefix of the values, the old one the rest.
            QVERIFY2(std::is_sorted(generations.rbegin(), generations.rend()),
                qPrintable(QStringLiteral("kill %1, seed %2").arg(kill).arg(seed)));
            // The check above sorts from the back, so the numbers never rise from first to last:
            // 8, 8, 7 passes and 7, 8, 8 does not. First is then the largest and last the
            // smallest, and this allows no more than two generations side by side.
            QVERIFY(generations.first() - generations.last() <= 1);
            // The last value stored must not fall behind what the previous kill left, or a
            // finished generation would have been lost.
            QVERIFY(generations.last() >= oldest);
            oldest = generations.last();
        }
        // The file began with zeros; without this, a child that never stored anything would pass
        // all the checks above.
        QVERIFY(oldest > 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output for it has to be
// included after it; without that the link fails for want of its meta-object.
BRINDLEWICK_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
