// Converting the photos phones and browsers save today to JPEG, through the window's menu as a
// user does: "Convert HEIC/JPG" and its kin write the upright picture as a JPEG beside it, its
// alpha laid over white, its EXIF date and colour profile kept; a damaged one ends in the
// error box without a dialog.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/THeifImage.h"
#include "tests/support/FileLists.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PhotoKinds.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>
#include <memory>

namespace {

// Drives the conversion menu item of the real main window and checks the JPEG files it leaves on
// disk. Tests put pictures into the temporary folders, and the window helper selects them, picks
// the menu item, answers the modal windows and returns what those proposed. The results are then
// read back as raw bytes, as decoded pixels and, for metadata, through the external exiftool
// program. The window is already open when the files are made, so its list has to be refreshed
// before anything is selected in it.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the tool's raw output, which may be text or a binary profile. A failure comes back as
// text instead, so a comparison against the expected bytes fails and shows the reason.
QByteArray exiftool(const QString &path, const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), arguments + QStringList {path});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without exiftool takes this path too, as does a run longer than 60 seconds.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QByteArray("exiftool failed: ") + tool.readAllStandardError();
    return tool.readAllStandardOutput();
}

struct Window : TestWindow {
    Window() { open(); }
    // Selects `names` in pane 1, `current` the current entry, then converts them from its menu,
    // confirming each proposed name; the names the dialogs proposed and their filters.
    QStringList convert(const QStringList &names, const QString &current, QStringList *filters = nullptr)
    {
        form->Update2Click();
        FileLists::select(*form->filtre_rep, names, current);
        QStringList proposed;
        // The lambda writes to locals by reference, so the answerer must live no longer than this
        // call and must exist before the menu item is chosen.
        ModalAnswerer answerer(
            [&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                // A message box is recorded with the prefix "box: " so that callers can tell it
                // from a proposed file name in the same list. Any other modal window is neither
                // recorded nor answered here.
                if (!dialog) {
                    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                        proposed << QStringLiteral("box: ") + box->text();
                        box->accept();
                    }
                    return;
                }
                // The name is read before the dialog is accepted. The lookup relies on the line
                // edit inside Qt's own file dialog widget, which a native dialog would not offer.
                proposed << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                if (filters)
                    *filters << dialog->nameFilters();
                SaveDialogAnswer::saveAsProposed(modal);
            },
            int(names.size()));
        chooseFromMenu(1, QStringLiteral("ConvertBmpJPG1"));
        // QVERIFY returns without a value, which a function returning a list cannot do, hence the
        // void lambda. A timeout marks the test as failed, but convert() still goes on to return
        // the proposals.
        [&] { QVERIFY(JobWait::ended(*form)); }();
        return proposed;
    }
};

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. Each test function builds its own Window, so no files or selections carry over
// between rows.
class TestConvertKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionNamesTheKind_data();
    void captionNamesTheKind();
    void heicToJpegKeepsPixelsDateAndProfile();
    void eachKindConverts();
    void contentDecidesOverTheName_data();
    void contentDecidesOverTheName();
    void damagedSourceEndsInTheErrorBox();
};

// The mixed-case names "a.HEIF" and "a.Webp" show that the caption uses the extension in capitals.
// "tif" and "tiff" keep their own spelling, and only the jpg row turns the direction round, to
// BMP.
void TestConvertKinds::captionNamesTheKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("heic") << "a.heic"
                          << "Convert HEIC/JPG";
    QTest::newRow("HEIF") << "a.HEIF"
                          << "Convert HEIF/JPG";
    QTest::newRow("avif") << "a.avif"
                          << "Convert AVIF/JPG";
    QTest::newRow("png") << "a.png"
                         << "Convert PNG/JPG";
    QTest::newRow("webp") << "a.Webp"
                          << "Convert WEBP/JPG";
    QTest::newRow("tif") << "a.tif"
                         << "Convert TIF/JPG";
    QTest::newRow("tiff") << "a.tiff"
                          << "Convert TIFF/JPG";
    QTest::newRow("jxl") << "a.jxl"
                         << "Convert JXL/JPG";
    QTest::newRow("bmp as before") << "a.bmp"
                                   << "Convert BMP/JPG";
    QTest::newRow("jpg as before") << "a.jpg"
                                   << "Convert JPG/BMP";
}

void TestConvertKinds::captionNamesTheKind()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Window w;
    // A PNG under each name: the loader reads it by its bytes, the menu goes by the name.
    w.drives.dir.makeImage(QStringLiteral("A/") + name + QStringLiteral(".png"), TestDir::pattern(8, 8));
    // For the row "a.heic" the file is made as "a.heic.png" and then loses its last suffix; the
    // png row goes from "a.png.png" to "a.png".
    QVERIFY(QFile::rename(w.drives.onA(name + QStringLiteral(".png")), w.drives.onA(name)));
    w.form->Update2Click();
    FileLists::clickItem(*w.form->filtre_rep, name);
    TMenuItem *item = w.form->PopupMenu1->item(QStringLiteral("ConvertBmpJPG1"));
    // The closing is queued before popup() is called, so it takes effect even if popup() runs an
    // event loop until the menu goes away.
    QTimer::singleShot(0, [] {
        if (QWidget *shown = QApplication::activePopupWidget())
            shown->close();
    });
    w.form->PopupMenu1->popup(w.form->filtre_rep->mapToGlobal(QPoint(5, 5)));
    QVERIFY(item->isVisible());
    QCOMPARE(item->caption(), caption);
}

void TestConvertKinds::heicToJpegKeepsPixelsDateAndProfile()
{
    Window w;
    // A phone's photo: made from a JPEG that holds the date it was taken and a colour profile.
    const QImage stored = PhotoKinds::source(QSize(96, 64), false);
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QString jpeg = w.drives.dir.makeFile(QStringLiteral("phone.jpg"),
        TaggedPhoto::withMarkers(JpegCodec::encode(stored, 95), TaggedPhoto::exifBlock(1, stored.size()),
            TaggedPhoto::iccChunks(profile, 60000)));
    const QString heic = w.drives.onA(QStringLiteral("a.heic"));
    QVERIFY(PhotoKinds::heifEncode(jpeg, heic, false, 95));

    QStringList filters;
    QCOMPARE(
        w.convert({QStringLiteral("a.heic")}, QStringLiteral("a.heic"), &filters), QStringList {"a.JPG"});
    QCOMPARE(filters, QStringList {"Fichiers image (*.jpg) (*.[jJ][pP][gG])"});
    const QString written = w.drives.onA(QStringLiteral("a.JPG"));
    const QByteArray bytes = contents(written);
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    const JpegCodec::Header header = JpegCodec::readHeader(JpegCodec::Source(bytes));
    QCOMPARE(header.size, stored.size());
    QVERIFY(!header.progressive);
    const QImage converted = JpegCodec::decode(JpegCodec::Source(bytes), 8);
    // The reference is the decoded HEIC, not the picture it was made from, so the loss of the HEIC
    // encoding does not count against the conversion.
    const QImage decoded = THeifImage::decode(contents(heic)).image;
    const double quality = psnr(decoded, converted);
    // A JPEG halves the colours' resolution: the quarters' sharp edges cost the most.
    QVERIFY2(quality > 28, qPrintable(QString::number(quality)));

    // With -n the orientation prints as a number and with -s3 only values print, one per line in
    // the order asked: 1, the date, 96, 64.
    QCOMPARE(exiftool(written,
                 {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-Orientation"),
                     QStringLiteral("-DateTimeOriginal"), QStringLiteral("-ExifImageWidth"),
                     QStringLiteral("-ExifImageHeight")}),
        QByteArray("1\n") + TaggedPhoto::DateTaken + "\n96\n64\n");
    // The profile the HEIC carries, whatever the encoder made of the JPEG's.
    const QByteArray heicProfile = exiftool(heic, {QStringLiteral("-b"), QStringLiteral("-ICC_Profile")});
    // An ICC profile carries "acsp" at byte 36. Checking it first keeps the next comparison from
    // passing on two empty or two equal failure outputs.
    QCOMPARE(heicProfile.mid(36, 4), QByteArray("acsp"));
    QCOMPARE(exiftool(written, {QStringLiteral("-b"), QStringLiteral("-ICC_Profile")}), heicProfile);
    // The source stays as it was.
    QVERIFY(QFile::exists(heic));
}

void TestConvertKinds::eachKindConverts()
{
    // Each selected file of these kinds, one dialog each, in list order; other kinds are passed over.
    Window w;
    const QStringList seven = PhotoKinds::makeSeven(w.drives.a);
    QVERIFY(!seven.isEmpty());
    QFile::remove(w.drives.onA(QStringLiteral("g.jpg")));
    const QStringList names = {"a.heic", "b.avif", "c.webp", "d.png", "e.tif", "f.jxl"};
    QCOMPARE(w.convert(names, QStringLiteral("a.heic")),
        (QStringList {"a.JPG", "b.JPG", "c.JPG", "d.JPG", "e.JPG", "f.JPG"}));
    const QImage opaque = PhotoKinds::source(QSize(64, 48), false);
    for (const QString &name : names) {
        const QString written = w.drives.onA(QFileInfo(name).completeBaseName() + QStringLiteral(".JPG"));
        const QImage converted = JpegCodec::decode(JpegCodec::Source(contents(written)), 8);
        QCOMPARE(converted.size(), QSize(64, 48));
        // Alpha is laid over white.
        const QColor middle = converted.pixelColor(32, 24);
        // Only the PNG is checked for white at its centre, (32, 24) of 64 x 48. The limit of 240
        // leaves room for JPEG loss.
        if (name == QLatin1String("d.png"))
            QVERIFY2(
                middle.red() > 240 && middle.green() > 240 && middle.blue() > 240, qPrintable(middle.name()));
        const QColor corner = converted.pixelColor(4, 4);
        // Red may lie from 181 to 255, with green and blue below 80, which tolerates lossy coding
        // but not a wrong quarter or swapped channels.
        QVERIFY2(qAbs(corner.red() - 220) < 40 && corner.green() < 80 && corner.blue() < 80,
            qPrintable(name + corner.name()));
    }
}

void TestConvertKinds::contentDecidesOverTheName_data()
{
    // The index counts from zero in the list makeSeven() returns; the name is what the copied
    // bytes are saved under.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    // A download saved under another kind's name: a WebP as ".jpg", a PNG as ".bmp".
    QTest::newRow("webp as .jpg") << 6 << QStringLiteral("g.jpg");
    QTest::newRow("png as .bmp") << 3 << QStringLiteral("p.bmp");
    QTest::newRow("tiff as .jpg") << 4 << QStringLiteral("t.jpg");
}

void TestConvertKinds::contentDecidesOverTheName()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    Window w;
    // The originals go to folder B, so folder A receives only the misnamed copy.
    const QStringList seven = PhotoKinds::makeSeven(w.drives.b);
    QVERIFY(!seven.isEmpty());
    w.drives.dir.makeFile(QStringLiteral("A/") + name, contents(seven.at(index)));
    const QString jpegName = QFileInfo(name).completeBaseName() + QStringLiteral(".JPG");
    QStringList filters;
    // By its name a .jpg would be offered for conversion to BMP, as the caption rows show; a
    // proposed .JPG name therefore means the bytes decided.
    QCOMPARE(w.convert({name}, name, &filters), QStringList {jpegName});
    QCOMPARE(filters, QStringList {"Fichiers image (*.jpg) (*.[jJ][pP][gG])"});
    const QByteArray bytes = contents(w.drives.onA(jpegName));
    // For "g.jpg" and "t.jpg" the result differs from the source in letter case alone, so this
    // proves that the file read is a JPEG and not the WebP or TIFF source.
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    const QImage converted = JpegCodec::decode(JpegCodec::Source(bytes), 8);
    QCOMPARE(converted.size(), QSize(64, 48));
    const QColor corner = converted.pixelColor(4, 4);
    QVERIFY2(qAbs(corner.red() - 220) < 40 && corner.green() < 80 && corner.blue() < 80,
        qPrintable(corner.name()));
}

void TestConvertKinds::damagedSourceEndsInTheErrorBox()
{
    Window w;
    const QStringList seven = PhotoKinds::makeSeven(w.drives.a);
    QVERIFY(!seven.isEmpty());
    // The first 300 bytes keep the beginning of a real HEIC while the rest of the file is cut off.
    w.drives.dir.makeFile(QStringLiteral("A/cut.heic"), contents(seven.at(0)).left(300));
    const QStringList seen = w.convert({QStringLiteral("cut.heic")}, QStringLiteral("cut.heic"));
    // Exactly one entry means that no save dialog came before the box, since that would have added
    // "cut.JPG". It also guards the calls to first() below, which need a list that is not empty.
    QCOMPARE(seen.size(), 1);
    QVERIFY2(
        seen.first().startsWith(QStringLiteral("box: ")) && seen.first().contains(QStringLiteral("HEIF")),
        qPrintable(seen.first()));
    QVERIFY(!QFile::exists(w.drives.onA(QStringLiteral("cut.JPG"))));
}

BRINDLEWICK_TEST_MAIN(TestConvertKinds)
#include "tst_convertkinds.moc"
