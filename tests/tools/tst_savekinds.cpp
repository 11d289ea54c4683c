// "Save with this size" of a picture of the kinds the program reads but does not write (HEIC,
// AVIF, JPEG XL, PNG, WebP, TIFF): the name proposed is the JPEG one, and the file written is a
// JPEG at the size shown, keeping the photo's EXIF date, so that its content matches its name.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TDecodedImage.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PhotoKinds.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"
#include "tools/EnlargedView.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A file that can't be opened gives the same empty array as an empty one, so a save that wrote
// nothing fails at the caller's check of the bytes, not here.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves `name` as the one selected item, as a click on it would. A name the list doesn't hold
// clears the selection and leaves the item index as it was.
void select(TFileListBox &list, const QString &name)
{
    for (int i = 0; i < list.count(); ++i) {
        list.setSelected(i, list.item(i) == name);
        if (list.item(i) == name)
            list.setItemIndex(i);
    }
    // Raised once, after the loop, so that listeners see the finished selection and not a
    // half-changed one.
    Q_EMIT list.listChanged();
    FileLists::waitForPictures(*list.window());
}

// The threads that decode a HEIF or JPEG XL picture whole. The first one other than the window's (the
// read-ahead's) waits while `holdReadAhead` is set: its picture stays waiting for its pixels.
struct DecodeThreads {
    // Guards the fields below, which the decoding threads and the test's own thread share. They
    // are static because the watcher is a plain function with no object to carry them.
    static inline std::mutex mutex;
    static inline std::condition_variable opened;
    static inline bool holdReadAhead = false;
    static inline QThread *readAhead = nullptr;
    static inline QList<QThread *> seen;

    // Runs on the thread about to decode, so blocking here holds that decode back.
    static void note()
    {
        std::unique_lock lock(mutex);
        QThread *const thread = QThread::currentThread();
        // Recorded before the wait: a decode that is held counts in `seen` too.
        seen << thread;
        if (thread != qApp->thread() && !readAhead)
            readAhead = thread;
        // Waiting gives the mutex up, so the job's thread can come through while the read-ahead's
        // is held. For any thread but `readAhead` the condition is true at once, and it doesn't
        // sleep.
        opened.wait(lock, [thread] { return !holdReadAhead || thread != readAhead; });
    }
    // Does no harm when nothing is held. The flag changes under the mutex, or a thread between its
    // check and its sleep could miss the wake-up.
    static void release()
    {
        {
            const std::lock_guard lock(mutex);
            holdReadAhead = false;
        }
        opened.notify_all();
    }
};

} // namespace

class TestSaveKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedAsJpeg_data();
    void savedAsJpeg();
    void pendingPictureDecodedByTheJob_data();
    void pendingPictureDecodedByTheJob();
};

void TestSaveKinds::savedAsJpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("heic") << QStringLiteral("a.heic");
    QTest::newRow("png with alpha") << QStringLiteral("d.png");
    QTest::newRow("jxl") << QStringLiteral("f.jxl");
}

void TestSaveKinds::savedAsJpeg()
{
    QFETCH(QString, name);
    TwoDrives drives;
    // A phone's photo: made from a JPEG that holds the date it was taken.
    const QImage stored = PhotoKinds::source(QSize(120, 80), false);
    const QString jpeg = drives.dir.makeFile(QStringLiteral("phone.jpg"),
        TaggedPhoto::withMarkers(JpegCodec::encode(stored, 95), TaggedPhoto::exifBlock(1, stored.size())));
    const QString path = drives.onA(name);
    if (name.endsWith(QLatin1String(".heic")))
        QVERIFY(PhotoKinds::heifEncode(jpeg, path));
    else if (name.endsWith(QLatin1String(".jxl")))
        QVERIFY(PhotoKinds::jxlEncode(jpeg, path));
    else
        QVERIFY(PhotoKinds::source(QSize(120, 80), true).save(path, "PNG"));

    TForm2 form(drives.table);
    form.resize(640, 480);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    select(*form.filtre_rep, name);
    form.Image1DblClick(form.Image1);
    QVERIFY(form.enlargedView().inView(*form.Image1));
    QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
    // Each side is zoomed on its own from the 120 x 80 source, one step for the one "+" typed.
    const QSize shown(EnlargedView::zoomedIn(120), EnlargedView::zoomedIn(80));
    QCOMPARE(form.Image1->size(), shown);

    QString proposed;
    // Has to exist before the click below, which doesn't return until the dialog is answered.
    ModalAnswerer answer([&proposed](QWidget *modal) {
        proposed = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        SaveDialogAnswer::saveAsProposed(modal);
    });
    form.Savewiththissize1Click();
    // The click only starts the writing, which goes on as a job: the file can't be read before it
    // ends.
    QVERIFY(JobWait::ended(form));
    QCOMPARE(answer.answered(), 1);
    // Cuts the last extension only: "a.heic" gives "a", hence "a.JPG".
    const QString base = QFileInfo(name).completeBaseName();
    QCOMPARE(proposed, base + QStringLiteral(".JPG"));
    const QString written = drives.onA(base + QStringLiteral(".JPG"));
    const QByteArray bytes = contents(written);
    // The JPEG start-of-image marker and the first byte of the marker after it, checked on the
    // bytes because the name proves nothing.
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(JpegCodec::readHeader(JpegCodec::Source(bytes)).size, shown);
    QVERIFY(QFile::exists(path));
    // The PNG was made straight from pixels, not from the tagged JPEG, so it has no date to look
    // for.
    if (name.endsWith(QLatin1String(".png")))
        return;
    QProcess tool;
    // `-n` prints the orientation as a number and `-s3` the bare values, one a line, which gives
    // the exact text compared below.
    tool.start(QStringLiteral("exiftool"),
        {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-Orientation"),
            QStringLiteral("-DateTimeOriginal"), QStringLiteral("-ExifImageWidth"), written});
    // Also false when exiftool can't be started, so the test needs it installed.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.readAllStandardOutput(),
        QByteArray("1\n") + TaggedPhoto::DateTaken + "\n" + QByteArray::number(shown.width()) + "\n");
}

void TestSaveKinds::pendingPictureDecodedByTheJob_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("heic") << QStringLiteral("a.heic");
    QTest::newRow("jxl") << QStringLiteral("f.jxl");
}

// The read-ahead's decode of the shown picture has not ended (held here) when the picture is saved:
// the job decodes it on its own thread, never the window's, and the file keeps the photo's date.
void TestSaveKinds::pendingPictureDecodedByTheJob()
{
    QFETCH(QString, name);
    TwoDrives drives;
    const QImage stored = PhotoKinds::source(QSize(120, 80), false);
    const QString jpeg = drives.dir.makeFile(QStringLiteral("phone.jpg"),
        TaggedPhoto::withMarkers(JpegCodec::encode(stored, 95), TaggedPhoto::exifBlock(1, stored.size())));
    const QString path = drives.onA(name);
    QVERIFY(name.endsWith(QLatin1String(".heic")) ? PhotoKinds::heifEncode(jpeg, path)
                                                  : PhotoKinds::jxlEncode(jpeg, path));

    TForm2 form(drives.table);
    form.resize(640, 480);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.repert_list->setDirectory(drives.a);
    // Static state outlives a data row: without this reset the second row would start with the
    // first one's threads.
    DecodeThreads::seen.clear();
    DecodeThreads::readAhead = nullptr;
    // Set before the picture is selected, since that is what starts the read-ahead.
    DecodeThreads::holdReadAhead = true;
    DecodedPictures::setDecodeWatcher(&DecodeThreads::note);
    // Declared after the form, so it runs before the form is destroyed, also when a check fails
    // and returns early. Otherwise the form would be torn down with a decoding thread still
    // blocked.
    const auto cleanUp = qScopeGuard([] {
        DecodeThreads::release();
        DecodedPictures::setDecodeWatcher(nullptr);
    });
    select(*form.filtre_rep, name);
    form.Image1DblClick(form.Image1);
    QVERIFY(form.enlargedView().inView(*form.Image1));
    const auto *shown = qobject_cast<const TDecodedImage *>(form.Image1->picture().graphic());
    QVERIFY(shown);
    // The read-ahead reaches the watcher in its own time, so this polls. Once it is set, that
    // thread is held and the picture must still be pending.
    QTRY_VERIFY(DecodeThreads::readAhead);
    QVERIFY(shown->pending());

    ModalAnswerer answer([](QWidget *modal) { SaveDialogAnswer::saveAsProposed(modal); });
    // The hold stays on through the whole save: the job can't be getting its pixels from the
    // read-ahead.
    form.Savewiththissize1Click();
    QVERIFY(JobWait::ended(form));
    QCOMPARE(answer.answered(), 1);
    {
        const std::lock_guard lock(DecodeThreads::mutex);
        // A decode on the window's thread, for painting or for the save, would be listed here.
        QVERIFY(!DecodeThreads::seen.contains(qApp->thread()));
        // The read-ahead's decode, held, and the job's.
        QCOMPARE(DecodeThreads::seen.size(), 2);
    }
    const QString written = drives.onA(QFileInfo(name).completeBaseName() + QStringLiteral(".JPG"));
    const QByteArray bytes = contents(written);
    // No "+" was typed in this test, so the size is the picture's own.
    QCOMPARE(JpegCodec::readHeader(JpegCodec::Source(bytes)).size, QSize(120, 80));
    QProcess tool;
    tool.start(
        QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-DateTimeOriginal"), written});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.readAllStandardOutput(), TaggedPhoto::DateTaken + QByteArray("\n"));
}

BRINDLEWICK_TEST_MAIN(TestSaveKinds)
#include "tst_savekinds.moc"
