// Format conversion through the main window: BMP to JPEG and back over a pane's
// selection, and an icon to a bitmap, with the real save dialog, its questions
// and the error box answered as a user would, on real picture files.

#include "app/TForm2.h"
#include "fileops/UndoHistory.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileLists.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/JobWait.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PlainBitmap.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tests/support/TrashEntries.h"
#include "tools/Conversion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

using SaveDialogAnswer::typeAndSave;

using namespace FileLists;
using namespace TestFiles;

QByteArray jpegOf(const QImage &image)
{
    return JpegCodec::encode(image, 90);
}

// An icon file holding one picture of `size` pixels: its left half see-through, the rest red.
QByteArray iconOf(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(size / 2, 0, size - size / 2, size, Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image))
        qFatal("cannot write an icon: %s", qPrintable(writer.errorString()));
    return buffer.data();
}

QByteArray bitmapOf(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "bmp");
    return buffer.data();
}

// The header facts a written BMP must show: an uncompressed file with a 40-byte information header.
struct BmpFacts {
    int infoSize = 0;
    int bitCount = 0;
    int compression = -1;
};

BmpFacts bmpFacts(const QByteArray &bytes)
{
    BmpFacts facts;
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return facts;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    facts.infoSize = int(qFromLittleEndian<quint32>(data + 14));
    facts.bitCount = qFromLittleEndian<quint16>(data + 28);
    facts.compression = int(qFromLittleEndian<quint32>(data + 30));
    return facts;
}

// What libjpeg's own reader says of a written JPEG file.
struct JpegFacts {
    bool read = false;
    bool progressive = true;
    int components = 0;
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    QList<QList<int>> tables; // in natural order
};

struct TestJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void testJpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<TestJpegError *>(cinfo->err)->jump, 1);
}

bool readJpegHeader(const QByteArray *bytes, jpeg_decompress_struct *cinfo, TestJpegError *error)
{
    cinfo->err = jpeg_std_error(&error->pub);
    error->pub.error_exit = testJpegErrorExit;
    if (setjmp(error->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(bytes->constData()),
        static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(cinfo, TRUE);
    return true;
}

QList<int> tableOf(const JQUANT_TBL *table)
{
    QList<int> values;
    for (int i = 0; table && i < DCTSIZE2; ++i)
        values << table->quantval[i];
    return values;
}

JpegFacts jpegFacts(const QByteArray &bytes)
{
    JpegFacts facts;
    jpeg_decompress_struct cinfo {};
    TestJpegError error {};
    if (!readJpegHeader(&bytes, &cinfo, &error))
        return facts;
    facts.read = true;
    facts.progressive = cinfo.progressive_mode;
    facts.components = cinfo.num_components;
    facts.colourSpace = cinfo.jpeg_color_space;
    for (int i = 0; i < 2; ++i)
        facts.tables << tableOf(cinfo.quant_tbl_ptrs[i]);
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

// The library's own tables at quality 90, as it sets them for a colour picture.
QList<QList<int>> quality90Tables()
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    const QList<QList<int>> tables {tableOf(cinfo.quant_tbl_ptrs[0]), tableOf(cinfo.quant_tbl_ptrs[1])};
    jpeg_destroy_compress(&cinfo);
    return tables;
}

// The mean difference of the colour channels between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    double total = 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            total += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return total / (3.0 * x.width() * x.height());
}

QFileDialog *asFileDialog(QWidget *modal)
{
    return qobject_cast<QFileDialog *>(modal);
}

QString proposedName(QWidget *modal)
{
    return asFileDialog(modal)->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
}

void pressIn(QMessageBox *box, const QString &text)
{
    const auto buttons = box->buttons();
    for (QAbstractButton *button : buttons)
        if (button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

// One dialog seen by the user: what it proposed and where.
struct Seen {
    QString proposed;
    QString folder;
    QStringList filters;
};

// Answers the save dialogs in turn: each answer is a name to type, "" to confirm the proposed
// name, or "<cancel>"; a question before a replace is answered with `replace` ("Oui"/"Non").
struct DialogAnswers {
    QStringList answers;
    QString replace = QStringLiteral("Oui");
    QList<Seen> seen;
    QStringList questions;
    std::unique_ptr<ModalAnswerer> answerer;

    explicit DialogAnswers(QStringList names, int extraBoxes = 0)
        : answers(std::move(names))
    {
        auto index = std::make_shared<int>(0);
        answerer = std::make_unique<ModalAnswerer>(
            [this, index](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    questions << box->text();
                    pressIn(box, box->buttons().size() == 1 ? QStringLiteral("OK") : replace);
                    return;
                }
                auto *dialog = asFileDialog(modal);
                QVERIFY(dialog);
                seen << Seen {proposedName(modal), dialog->directory().absolutePath(), dialog->nameFilters()};
                const QString answer = answers.value((*index)++);
                if (answer == QLatin1String("<cancel>"))
                    dialog->reject();
                else if (answer.isEmpty())
                    typeAndSave(modal, proposedName(modal));
                else
                    typeAndSave(modal, answer);
            },
            int(answers.size()) + extraBoxes);
    }
};

struct Window : TestWindow {
    explicit Window(const QList<std::pair<QString, QByteArray>> &onA)
    {
        for (const auto &[name, bytes] : onA)
            drives.dir.makeFile(QStringLiteral("A/") + name, bytes);
        open();
    }
    QString onA(const QString &name) const { return drives.onA(name); }
};

const QImage picture = TestDir::pattern(64, 48);

} // namespace

class TestConversion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensionRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("plain") << "/p/a.bmp"
                               << ".BMP"
                               << "/p/a.JPG";
        QTest::newRow("mixed case") << "/p/c.Jpeg"
                                    << ".JPEG"
                                    << "/p/c.JPG";
        QTest::newRow("two dots") << "/p/a.b.bmp"
                                  << ".BMP"
                                  << "/p/a.b.JPG";
        QTest::newRow("none") << "/p/name"
                              << ""
                              << "/p/name.JPG";
        QTest::newRow("dot in a folder only") << "/p.d/name"
                                              << ""
                                              << "/p.d/name.JPG";
        QTest::newRow("hidden file") << "/p/.bmp"
                                     << ".BMP"
                                     << "/p/.JPG";
        QTest::newRow("trailing dot") << "/p/a."
                                      << "."
                                      << "/p/a.JPG";
        QTest::newRow("only ASCII letters change")
            << QStringLiteral("/p/a.\u0131co") << QStringLiteral(".\u0131CO") << "/p/a.JPG";
        QTest::newRow("a ligature stays one character")
            << QStringLiteral("/p/a.ti\uFB00") << QStringLiteral(".TI\uFB00") << "/p/a.JPG";
        QTest::newRow("empty") << ""
                               << ""
                               << ".JPG";
    }

    void extensionRules();

    void fiveSelectedFilesGiveThreeDialogsInListOrder_data();
    void fiveSelectedFilesGiveThreeDialogsInListOrder();
    void typedNameTakesTheOtherKindsExtension();
    void cancelledDialogSkipsOnlyItsFile();
    void iconCommandConvertsOnlyTheCurrentEntry_data();
    void iconCommandConvertsOnlyTheCurrentEntry();
    void iconsGiveTheStandardSizeOnWhite_data();
    void iconsGiveTheStandardSizeOnWhite();
    void nonIconsAreNotConverted();
    void damagedSourceEndsTheCommand_data();
    void damagedSourceEndsTheCommand();
    void errorReachesTheErrorBoxFromTheMenu();
    void writtenNameThatExistsIsAskedFor_data();
    void writtenNameThatExistsIsAskedFor();
    void replacedFileGoesToTheTrashAndUndoBringsItBack();
    void singleFileConversionsAreUndone_data();
    void singleFileConversionsAreUndone();
    void fullDiskKeepsTheOldFile();
    void readOnlyTargetIsRefused();
    void fifoIsNotOpened();
    void jpegOutputSettings_data();
    void jpegOutputSettings();
    void plainBitmapsStreamIntoTheSameJpeg_data();
    void plainBitmapsStreamIntoTheSameJpeg();
    void bitmapCutShortWhileAskedLeavesNothing();
    void largeBitmapTakesABandOfMemory();
    void confirmedNameIsWrittenAsItStands_data();
    void confirmedNameIsWrittenAsItStands();
    void bitmapBeyondFourGigabytesIsRefused();
    void cancelledConversionKeepsTheOldFile();
    void refusedWhileAnotherJobRuns();
};

void TestConversion::extensionRules()
{
    QFETCH(QString, path);
    QFETCH(QString, upper);
    QFETCH(QString, replaced);
    QCOMPARE(FileNames::upperExtension(path), upper);
    QCOMPARE(Conversion::replaceExtension(path, QStringLiteral(".JPG")), replaced);
}

void TestConversion::fiveSelectedFilesGiveThreeDialogsInListOrder_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("pane 1") << 1;
    QTest::newRow("pane 2") << 2;
}

void TestConversion::fiveSelectedFilesGiveThreeDialogsInListOrder()
{
    QFETCH(int, pane);
    const QByteArray jpeg = jpegOf(picture);
    const QByteArray bitmap = bitmapOf(picture);
    Window window({{"a.bmp", bitmap}, {"b.JPG", jpeg}, {"c.Jpeg", jpeg}, {"d.gif", "GIF89a"},
        {"e.ico", iconOf(16)}, {"f.bmp", bitmap}});
    window.showOn(pane);
    TFileListBox &list = window.list(pane);
    select(list, {"a.bmp", "b.JPG", "c.Jpeg", "d.gif", "e.ico"}, QStringLiteral("a.bmp"));
    window.drives.dir.makeFile(QStringLiteral("B/late.bmp"), bitmap);
    DialogAnswers answers({"", "", ""});
    window.chooseFromMenu(
        pane, pane == 1 ? QStringLiteral("ConvertBmpJPG1") : QStringLiteral("ConvertBmpJPG2"));
    QVERIFY(JobWait::ended(*window.form));

    QCOMPARE(answers.answerer->answered(), 3);
    QCOMPARE(answers.questions, QStringList {});
    QStringList proposed, folders;
    for (const Seen &seen : answers.seen) {
        proposed << seen.proposed;
        folders << seen.folder;
    }
    QCOMPARE(proposed, (QStringList {"a.JPG", "b.BMP", "c.BMP"}));
    QCOMPARE(folders, QStringList(3, window.drives.a));
    QCOMPARE(answers.seen.at(0).filters, QStringList {"Fichiers image (*.jpg) (*.[jJ][pP][gG])"});
    QCOMPARE(answers.seen.at(1).filters, QStringList {"Fichiers image (*.bmp) (*.[bB][mM][pP])"});
    QCOMPARE(window.form->SavePictureDialog1->Filter, QString());

    // JPEG to BMP is written in lower case; the sources stay as they were.
    QCOMPARE(filesIn(window.drives.a),
        (QStringList {"a.JPG", "a.bmp", "b.JPG", "b.bmp", "c.Jpeg", "c.bmp", "d.gif", "e.ico", "f.bmp"}));
    QCOMPARE(contents(window.onA("a.bmp")), bitmap);
    QCOMPARE(contents(window.onA("b.JPG")), jpeg);
    QCOMPARE(contents(window.onA("c.Jpeg")), jpeg);
    const QImage asJpeg(window.onA("a.JPG"), "jpeg");
    QCOMPARE(asJpeg.size(), picture.size());
    QVERIFY(meanDifference(asJpeg, picture) < 4);
    for (const char *name : {"b.bmp", "c.bmp"}) {
        const QByteArray written = contents(window.onA(QLatin1String(name)));
        QCOMPARE(bmpFacts(written).infoSize, 40);
        QCOMPARE(bmpFacts(written).bitCount, 24);
        QCOMPARE(bmpFacts(written).compression, 0);
        const QImage asBitmap = QImage::fromData(written, "bmp");
        // One pixel for one pixel: exactly the decoded JPEG.
        QCOMPARE(asBitmap.convertToFormat(QImage::Format_RGB888), JpegCodec::decode(jpeg, 8));
    }
    // Both lists read again: the new files show, the selection is gone.
    QCOMPARE(items(list).size(), 9);
    QVERIFY(selectedItems(list).isEmpty());
    QCOMPARE(items(window.list(3 - pane)), QStringList {"late.bmp"});
}

void TestConversion::typedNameTakesTheOtherKindsExtension()
{
    Window window({{"a.bmp", bitmapOf(picture)}, {"b.JPG", jpegOf(picture)}});
    select(*window.form->filtre_rep, {"a.bmp", "b.JPG"}, QStringLiteral("b.JPG"));
    // x.jpg typed for b.JPG writes x.bmp; a name without an extension gets one.
    DialogAnswers answers({"noext", "x.jpg"});
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 2);
    QCOMPARE(filesIn(window.drives.a), (QStringList {"a.bmp", "b.JPG", "noext.JPG", "x.bmp"}));
    QVERIFY(!QImage(window.onA("x.bmp"), "bmp").isNull());
    QVERIFY(!QImage(window.onA("noext.JPG"), "jpeg").isNull());
}

void TestConversion::cancelledDialogSkipsOnlyItsFile()
{
    const QByteArray bitmap = bitmapOf(picture);
    Window window({{"a.bmp", bitmap}, {"b.bmp", bitmap}, {"c.bmp", bitmap}});
    window.showOn(2);
    select(*window.form->filtre_rep2, {"a.bmp", "b.bmp", "c.bmp"}, QStringLiteral("a.bmp"));
    DialogAnswers answers({"<cancel>", "", ""});
    window.form->ConvertBmpJPG2Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 3);
    QCOMPARE(filesIn(window.drives.a), (QStringList {"a.bmp", "b.JPG", "b.bmp", "c.JPG", "c.bmp"}));
    QStringList listed = items(*window.form->filtre_rep2);
    listed.sort();
    QCOMPARE(listed, filesIn(window.drives.a));
}

void TestConversion::iconCommandConvertsOnlyTheCurrentEntry_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("pane 1") << 1;
    QTest::newRow("pane 2") << 2;
}

void TestConversion::iconCommandConvertsOnlyTheCurrentEntry()
{
    QFETCH(int, pane);
    Window window({{"i1.ico", iconOf(16)}, {"i2.ico", iconOf(32)}, {"i3.ico", iconOf(48)}});
    window.showOn(pane);
    TFileListBox &list = window.list(pane);
    select(list, {"i1.ico", "i2.ico", "i3.ico"}, QStringLiteral("i2.ico"));
    window.drives.dir.makeFile(QStringLiteral("A/late.ico"), iconOf(16));
    DialogAnswers answers({""});
    window.chooseFromMenu(
        pane, pane == 1 ? QStringLiteral("ConvertIcoBmp1") : QStringLiteral("convertIcoBmp2"));
    QCOMPARE(answers.answerer->answered(), 1);
    QCOMPARE(answers.seen.at(0).proposed, QStringLiteral("i2.BMP"));
    QCOMPARE(answers.seen.at(0).folder, window.drives.a);
    QCOMPARE(answers.seen.at(0).filters, QStringList {"Fichiers image (*.bmp) (*.[bB][mM][pP])"});
    QCOMPARE(filesIn(window.drives.a), (QStringList {"i1.ico", "i2.BMP", "i2.ico", "i3.ico", "late.ico"}));
    // No list is read again.
    QCOMPARE(items(list), (QStringList {"i1.ico", "i2.ico", "i3.ico"}));
    QCOMPARE(selectedItems(list), (QStringList {"i1.ico", "i2.ico", "i3.ico"}));
}

void TestConversion::iconsGiveTheStandardSizeOnWhite_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16 x 16") << 16;
    QTest::newRow("32 x 32") << 32;
    QTest::newRow("48 x 48") << 48;
}

void TestConversion::iconsGiveTheStandardSizeOnWhite()
{
    QFETCH(int, size);
    Window window({{"pic.ico", iconOf(size)}});
    select(*window.form->filtre_rep, {"pic.ico"}, QStringLiteral("pic.ico"));
    DialogAnswers answers({"out.bmp"});
    window.form->ConvertIcoBmp1Click();
    QCOMPARE(answers.answerer->answered(), 1);
    // Written with the upper-case extension, whatever was typed.
    QCOMPARE(filesIn(window.drives.a), (QStringList {"out.BMP", "pic.ico"}));
    const QByteArray written = contents(window.onA("out.BMP"));
    QCOMPARE(bmpFacts(written).infoSize, 40);
    QCOMPARE(bmpFacts(written).bitCount, 24);
    const QImage bitmap = QImage::fromData(written, "bmp");
    QCOMPARE(bitmap.size(), QSize(32, 32));
    // The see-through half is white, the other red, whatever the icon's own size.
    QCOMPARE(bitmap.pixelColor(2, 16), QColor(Qt::white));
    QCOMPARE(bitmap.pixelColor(29, 16), QColor(Qt::red));
}

void TestConversion::nonIconsAreNotConverted()
{
    Window window({{"a.bmp", bitmapOf(picture)}});
    DialogAnswers answers({""});
    select(*window.form->filtre_rep, {}, QStringLiteral("a.bmp"));
    window.form->ConvertIcoBmp1Click(); // no current file: the path is empty
    window.form->convertico(window.onA("a.bmp"));
    window.form->convert(window.onA("a.gif"));
    QCOMPARE(answers.answerer->answered(), 0);
    QCOMPARE(filesIn(window.drives.a), QStringList {"a.bmp"});
}

void TestConversion::damagedSourceEndsTheCommand_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged bitmap") << "b.bmp" << QByteArray("BM this is no bitmap")
                                    << "Image bitmap incorrecte";
    QTest::newRow("not a bitmap at all") << "b.bmp" << QByteArray("GIF89a") << "Image bitmap incorrecte";
    QTest::newRow("damaged JPEG") << "b.jpg" << QByteArray("no JPEG here")
                                  << QStringLiteral("Erreur JPEG #%1").arg(JERR_NO_SOI);
    QTest::newRow("empty JPEG") << "b.jpg" << QByteArray()
                                << QStringLiteral("Erreur JPEG #%1").arg(JERR_INPUT_EMPTY);
    QTest::newRow("gone") << "b.bmp" << QByteArray("<remove>") << "Ne peut ouvrir le fichier %1";
}

void TestConversion::damagedSourceEndsTheCommand()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QByteArray bitmap = bitmapOf(picture);
    Window window({{"a.bmp", bitmap}, {damaged, bytes}, {"c.bmp", bitmap}});
    select(*window.form->filtre_rep, {"a.bmp", damaged, "c.bmp"}, QStringLiteral("a.bmp"));
    if (bytes == "<remove>")
        QFile::remove(window.onA(damaged));
    window.drives.dir.makeFile(QStringLiteral("A/late.bmp"), bitmap);
    DialogAnswers answers({"", "", ""});
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    // The file before it is written, the one after is not, and no list is read again.
    QCOMPARE(answers.answerer->answered(), 2);
    QCOMPARE(answers.questions,
        QStringList {ErrorBox::boxText(
            message.contains(QLatin1String("%1")) ? message.arg(window.onA(damaged)) : message)});
    QVERIFY(QFileInfo::exists(window.onA("a.JPG")));
    QVERIFY(!QFileInfo::exists(window.onA("c.JPG")));
    QCOMPARE(selectedItems(*window.form->filtre_rep).size(), 3);
}

void TestConversion::errorReachesTheErrorBoxFromTheMenu()
{
    Window window({{"bad.ico", "not an icon"}, {"worse.ico", iconOf(16)}});
    window.showOn(2);
    select(*window.form->filtre_rep2, {"bad.ico"}, QStringLiteral("bad.ico"));
    DialogAnswers answers({}, 1);
    window.chooseFromMenu(2, QStringLiteral("convertIcoBmp2"));
    QCOMPARE(answers.answerer->answered(), 1);
    QCOMPARE(answers.questions, QStringList {"Image icône incorrecte."});
    QCOMPARE(answers.answerer->seenTitles(), QStringList {QCoreApplication::applicationName()});
    QCOMPARE(filesIn(window.drives.a), (QStringList {"bad.ico", "worse.ico"}));
}

void TestConversion::writtenNameThatExistsIsAskedFor_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Oui replaces it") << "Oui" << true;
    QTest::newRow("Non skips the file") << "Non" << false;
}

void TestConversion::writtenNameThatExistsIsAskedFor()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    const QByteArray bitmap = bitmapOf(picture);
    Window window({{"a.bmp", bitmap}, {"b.bmp", bitmap}, {"old.JPG", "old contents"}});
    select(*window.form->filtre_rep, {"a.bmp", "b.bmp"}, QStringLiteral("a.bmp"));
    // "old.jpeg" does not exist, so the dialog does not ask; the written "old.JPG" does.
    DialogAnswers answers({"old.jpeg", ""}, 1);
    answers.replace = answer;
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 3);
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY2(
        answers.questions.first().contains(QStringLiteral("old.JPG")), qPrintable(answers.questions.first()));
    QCOMPARE(contents(window.onA("old.JPG")) == "old contents", !replaced);
    if (replaced)
        QCOMPARE(QImage(window.onA("old.JPG"), "jpeg").size(), picture.size());
    // The next file is converted either way.
    QVERIFY(QFileInfo::exists(window.onA("b.JPG")));
    QCOMPARE(filesIn(window.drives.a), (QStringList {"a.bmp", "b.JPG", "b.bmp", "old.JPG"}));
}

// The entries of the suite's own home Trash whose original path is `path`: their files' bytes.
static QList<QByteArray> trashedFrom(const QString &path)
{
    const QByteArray trash = qgetenv("XDG_DATA_HOME") + "/Trash";
    QList<QByteArray> found;
    for (const TrashEntries::Entry &entry : TrashEntries::entries(trash))
        if (entry.path == path.toUtf8())
            found << TrashEntries::readAll(trash + "/files/" + entry.name);
    return found;
}

// The file a conversion replaces goes to the Trash once the new one is written; Undo puts the new
// one in the Trash and brings the old one back to its name.
void TestConversion::replacedFileGoesToTheTrashAndUndoBringsItBack()
{
    Window window({{"a.bmp", bitmapOf(picture)}, {"a.JPG", "old contents"}});
    select(*window.form->filtre_rep, {"a.bmp"}, QStringLiteral("a.bmp"));
    DialogAnswers answers({""}, 1);
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 2);
    const QByteArray written = contents(window.onA("a.JPG"));
    QCOMPARE(QImage::fromData(written, "jpeg").size(), picture.size());
    QCOMPARE(trashedFrom(window.onA("a.JPG")), QList<QByteArray> {"old contents"});
    QCOMPARE(window.form->undoHistory().caption(), QStringLiteral("Undo Convert of 1 file"));

    window.form->UndoClick();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(contents(window.onA("a.JPG")), QByteArray("old contents"));
    QCOMPARE(trashedFrom(window.onA("a.JPG")), QList<QByteArray> {written});
    QCOMPARE(filesIn(window.drives.a), (QStringList {"a.JPG", "a.bmp"}));
}

// The conversions of one file, the path's and the icon's, are recorded as the selection's is:
// Undo puts the new file in the Trash and brings back the one it replaced.
void TestConversion::singleFileConversionsAreUndone_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("picture of a path") << "a.bmp" << bitmapOf(picture) << "a.JPG" << QByteArray("jpeg");
    QTest::newRow("icon") << "i.ico" << iconOf(32) << "i.BMP" << QByteArray("bmp");
}

void TestConversion::singleFileConversionsAreUndone()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, target);
    QFETCH(QByteArray, kind);
    Window window({{source, bytes}, {target, "old contents"}});
    select(*window.form->filtre_rep, {source}, source);
    DialogAnswers answers({""}, 1);
    if (kind == "bmp")
        window.form->ConvertIcoBmp1Click();
    else
        window.form->convert(window.onA(source));
    QCOMPARE(answers.answerer->answered(), 2);
    const QByteArray written = contents(window.onA(target));
    QVERIFY(!QImage::fromData(written, kind.constData()).isNull());
    QCOMPARE(trashedFrom(window.onA(target)), QList<QByteArray> {"old contents"});
    QCOMPARE(window.form->undoHistory().caption(), QStringLiteral("Undo Convert of 1 file"));

    window.form->UndoClick();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(contents(window.onA(target)), QByteArray("old contents"));
    QCOMPARE(trashedFrom(window.onA(target)), QList<QByteArray> {written});
    QCOMPARE(filesIn(window.drives.a), (QStringList {target, source}));
}

void TestConversion::fullDiskKeepsTheOldFile()
{
    QImage large(400, 300, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    Window window({{"b.jpg", jpegOf(large)}, {"b.bmp", "old contents"}, {"c.jpg", jpegOf(large)}});
    select(*window.form->filtre_rep, {"b.jpg", "c.jpg"}, QStringLiteral("b.jpg"));
    // The proposed b.BMP is confirmed; the written b.bmp exists and is replaced after the question.
    DialogAnswers answers({"", ""}, 2);
    {
        FileSizeLimit full(64 * 1024);
        window.form->ConvertBmpJPG1Click();
        QVERIFY(JobWait::ended(*window.form));
    }
    QCOMPARE(answers.answerer->answered(), 3);
    QCOMPARE(answers.questions.size(), 2);
    QCOMPARE(answers.questions.last(),
        ErrorBox::boxText(QStringLiteral("Le fichier est trop volumineux : ") + window.onA("b.bmp")));
    QCOMPARE(contents(window.onA("b.bmp")), QByteArray("old contents"));
    // Nothing left behind, and the command ended there.
    QCOMPARE(filesIn(window.drives.a), (QStringList {"b.bmp", "b.jpg", "c.jpg"}));
}

void TestConversion::readOnlyTargetIsRefused()
{
    Window window({{"a.bmp", bitmapOf(picture)}, {"a.JPG", "old contents"}});
    QFile::setPermissions(window.onA("a.JPG"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    select(*window.form->filtre_rep, {"a.bmp"}, QStringLiteral("a.bmp"));
    // The dialog itself offers no read-only file; the written name reaches it, and the question
    // about it is answered yes.
    DialogAnswers answers({"a.jpeg"}, 2);
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 3);
    QCOMPARE(answers.questions.size(), 2);
    QCOMPARE(answers.questions.last(),
        ErrorBox::boxText(QStringLiteral("Ne peut créer le fichier ") + window.onA("a.JPG")
            + QStringLiteral(" : Accès refusé")));
    QCOMPARE(contents(window.onA("a.JPG")), QByteArray("old contents"));
    QCOMPARE(filesIn(window.drives.a), (QStringList {"a.JPG", "a.bmp"}));
}

void TestConversion::fifoIsNotOpened()
{
    Window window({});
    const QString fifo = window.onA("pipe.bmp");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    DialogAnswers answers({""});
    const auto error = errorFrom<EFOpenError>([&] { window.form->convert(fifo); });
    QVERIFY2(error, "a fifo was read as a picture");
    QCOMPARE(error->message(), QStringLiteral("Ne peut ouvrir le fichier ") + fifo);
    QCOMPARE(answers.answerer->answered(), 0);
}

void TestConversion::jpegOutputSettings_data()
{
    QTest::addColumn<QImage>("source");
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(128);
    QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    QImage withAlpha(40, 30, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 200, 30, 40));
    QTest::newRow("24-bit colour") << picture.convertToFormat(QImage::Format_RGB888);
    QTest::newRow("32-bit") << picture;
    QTest::newRow("8-bit palette") << indexed;
    QTest::newRow("grey") << grey;
    QTest::newRow("odd sizes across strips of rows") << TestDir::pattern(33, 71);
    QTest::newRow("with alpha") << withAlpha;
}

void TestConversion::jpegOutputSettings()
{
    QFETCH(QImage, source);
    Window window({{"a.bmp", bitmapOf(source)}});
    select(*window.form->filtre_rep, {"a.bmp"}, QStringLiteral("a.bmp"));
    DialogAnswers answers({""});
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 1);
    const JpegFacts facts = jpegFacts(contents(window.onA("a.JPG")));
    QVERIFY(facts.read);
    QVERIFY(!facts.progressive);
    QCOMPARE(facts.components, 3);
    QCOMPARE(facts.colourSpace, JCS_YCbCr);
    QCOMPARE(facts.tables, quality90Tables());
    const QImage written(window.onA("a.JPG"), "jpeg");
    QCOMPARE(written.size(), source.size());
    // Compressed a strip of rows at a time, the file is the one the whole picture gives at once.
    QCOMPARE(contents(window.onA("a.JPG")), jpegOf(QImage::fromData(bitmapOf(source), "bmp")));
}

void TestConversion::plainBitmapsStreamIntoTheSameJpeg_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<int>("gap");
    QTest::newRow("bottom-up") << QSize(37, 29) << false << 0;
    QTest::newRow("top-down") << QSize(37, 29) << true << 0;
    QTest::newRow("bottom-up, several bands of rows") << QSize(701, 1203) << false << 0;
    QTest::newRow("top-down, several bands of rows") << QSize(701, 1203) << true << 0;
    QTest::newRow("bytes before the pixels") << QSize(10, 10) << false << 7;
}

// The usual bitmap goes from its file into the encoder a band of rows at a time, whichever way
// its rows are stored; the JPEG is the one the whole picture gives.
void TestConversion::plainBitmapsStreamIntoTheSameJpeg()
{
    QFETCH(QSize, size);
    QFETCH(bool, topDown);
    QFETCH(int, gap);
    const QImage source = TestDir::pattern(size.width(), size.height());
    Window window({{"a.bmp", PlainBitmap::bytesOf(source, {topDown, 40, gap})}});
    select(*window.form->filtre_rep, {"a.bmp"}, QStringLiteral("a.bmp"));
    DialogAnswers answers({""});
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answers.answerer->answered(), 1);
    QCOMPARE(contents(window.onA("a.JPG")), jpegOf(source));
}

// The source cut short while the dialog is open: the rows are read only once the name is
// known, so the write fails part-way; nothing is named, nothing is left beside the files.
void TestConversion::bitmapCutShortWhileAskedLeavesNothing()
{
    const QByteArray bitmap = PlainBitmap::bytesOf(TestDir::pattern(300, 200));
    Window window({{"a.bmp", bitmap}, {"a.JPG", "old contents"}});
    const QString source = window.onA("a.bmp");
    ModalAnswerer answerer(
        [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                pressIn(box, QStringLiteral("Oui"));
                return;
            }
            QVERIFY(QFile::resize(source, bitmap.size() / 2));
            // Written as a.JPG, which exists: the question comes after the dialog.
            typeAndSave(modal, QStringLiteral("a.jpeg"));
        },
        2);
    try {
        window.form->convert(source);
        QFAIL("a bitmap cut short was converted");
    } catch (const EInvalidGraphic &error) {
        QCOMPARE(error.message(), QStringLiteral("Image bitmap incorrecte"));
    }
    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(contents(window.onA("a.JPG")), QByteArray("old contents"));
    QCOMPARE(filesIn(window.drives.a), (QStringList {"a.JPG", "a.bmp"}));
}

// A bitmap far larger than the memory the step may take converts all the same: its rows never
// come into memory together. (The file is sparse: the disk holds next to nothing of it.)
void TestConversion::largeBitmapTakesABandOfMemory()
{
    constexpr int Width = 8000, Height = 6000;
    constexpr qint64 Stride = Width * 3;
    QByteArray header = PlainBitmap::bytesOf(QImage(1, 1, QImage::Format_RGB32)).left(54);
    qToLittleEndian(qint32(Width), header.data() + 18);
    qToLittleEndian(qint32(Height), header.data() + 22);
    Window window({{"large.bmp", header}});
    const QString source = window.onA("large.bmp");
    QVERIFY(QFile::resize(source, 54 + Stride * Height));
    DialogAnswers answers({""});
    // The picture alone is 144 MB; the step may take 64 MB over what the process holds.
    const auto outcome = MemoryLimit::run(qint64(64) << 20, [&] {
        window.form->convert(source);
        return true;
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
    QCOMPARE(answers.answerer->answered(), 1);
    QCOMPARE(QImageReader(window.onA("large.JPG")).size(), QSize(Width, Height));
}

void TestConversion::confirmedNameIsWrittenAsItStands_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("answer"); // "" confirms the proposed name untouched
    QTest::addColumn<QString>("written");
    QTest::newRow("double quote, proposed") << "q\"x.bmp"
                                            << ""
                                            << "q\"x.JPG";
    QTest::newRow("quoted part, typed") << "a.bmp"
                                        << "it's \"q\".JPG"
                                        << "it's \"q\".JPG";
    QTest::newRow("quotes, JPEG to BMP") << "it's \"q\".jpg"
                                         << ""
                                         << "it's \"q\".bmp";
    QTest::newRow("backslash") << "back\\slash.bmp"
                               << ""
                               << "back\\slash.JPG";
    QTest::newRow("leading dash") << "-x.bmp"
                                  << ""
                                  << "-x.JPG";
    QTest::newRow("blanks") << " two  blanks .bmp"
                            << ""
                            << " two  blanks .JPG";
    QTest::newRow("line break") << "new\nline.bmp"
                                << ""
                                << "new\nline.JPG";
}

// Through the pane's menu, as the user converts: the name confirmed in the dialog is the name
// written, whatever it holds, and no other file is touched. (The dialog once read a double
// quote as the start of a list of quoted names and wrote "x.JPG" for q"x.bmp.)
void TestConversion::confirmedNameIsWrittenAsItStands()
{
    QFETCH(QString, source);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    const QByteArray bytes
        = FileNames::upperExtension(source) == QLatin1String(".BMP") ? bitmapOf(picture) : jpegOf(picture);
    // The names a list of quoted names makes of these exist: nothing may replace them.
    Window window({{source, bytes}, {"x.JPG", "decoy"}, {"q.JPG", "decoy"}, {"q.bmp", "decoy"}});
    QVERIFY2(items(*window.form->filtre_rep).contains(source),
        qPrintable(items(*window.form->filtre_rep).join('|')));
    select(*window.form->filtre_rep, {source}, source);
    // Room for a question about another file, which must not come; it would be answered yes.
    std::unique_ptr<ModalAnswerer> answerer(new ModalAnswerer(
        [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->button(QMessageBox::Yes)->click();
            else if (answer.isEmpty())
                SaveDialogAnswer::saveAsProposed(modal);
            else
                typeAndSave(modal, answer);
        },
        2));
    window.chooseFromMenu(1, QStringLiteral("ConvertBmpJPG1"));
    QVERIFY(JobWait::ended(*window.form));
    QCOMPARE(answerer->answered(), 1);
    QStringList expected {source, written, "x.JPG", "q.JPG", "q.bmp"};
    expected.sort();
    QCOMPARE(filesIn(window.drives.a), expected);
    QCOMPARE(contents(window.onA(source)), bytes);
    for (const char *decoy : {"x.JPG", "q.JPG", "q.bmp"})
        QCOMPARE(contents(window.onA(QLatin1String(decoy))), QByteArray("decoy"));
    QCOMPARE(QImageReader(window.onA(written)).size(), picture.size());
}

// A JPEG header may claim 40000 x 40000 pixels: as a BMP file that is 4.8 GB, beyond the
// 32-bit sizes of its header. The conversion is refused before the picture is decoded or any
// name is asked for, so neither memory nor disk is spent on it (the step may take 256 MB).
void TestConversion::bitmapBeyondFourGigabytesIsRefused()
{
    QByteArray claiming = jpegOf(TestDir::pattern(16, 16));
    const qsizetype frame = claiming.indexOf(QByteArray("\xff\xc0", 2));
    QVERIFY(frame > 0);
    qToBigEndian(quint16(40000), claiming.data() + frame + 5);
    qToBigEndian(quint16(40000), claiming.data() + frame + 7);
    Window window({{"huge.jpg", claiming}});
    select(*window.form->filtre_rep, {"huge.jpg"}, QStringLiteral("huge.jpg"));
    // Room for the dialog, which must not come, and the error box.
    DialogAnswers answers({"<cancel>"}, 1);
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        window.form->ConvertBmpJPG1Click();
        return JobWait::ended(*window.form);
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
    QCOMPARE(answers.seen.size(), 0);
    QCOMPARE(answers.questions,
        QStringList {ErrorBox::boxText(QStringLiteral(
            "Image trop grande pour le format BMP (40000 x 40000 pixels) : un fichier BMP ne peut "
            "dépasser 4 Go"))});
    QCOMPARE(filesIn(window.drives.a), QStringList {"huge.jpg"});
}

// "Annuler" while a large bitmap is written over an existing JPEG: the writing stops between two
// bands, the old file keeps its bytes and nothing is left beside it.
void TestConversion::cancelledConversionKeepsTheOldFile()
{
    constexpr int Width = 8000, Height = 6000;
    QByteArray header = PlainBitmap::bytesOf(QImage(1, 1, QImage::Format_RGB32)).left(54);
    qToLittleEndian(qint32(Width), header.data() + 18);
    qToLittleEndian(qint32(Height), header.data() + 22);
    Window window({{"large.bmp", header}, {"large.JPG", "old contents"}});
    QVERIFY(QFile::resize(window.onA("large.bmp"), 54 + qint64(Width) * 3 * Height));
    select(*window.form->filtre_rep, {"large.bmp"}, QStringLiteral("large.bmp"));
    DialogAnswers answers({""}, 1);
    window.form->jobs().setShowDelayMs(0);
    ProgressCancel cancel([&] { return answers.seen.size() == 1; });
    window.form->ConvertBmpJPG1Click();
    QVERIFY(JobWait::ended(*window.form));
    QVERIFY(cancel.pressed);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(contents(window.onA("large.JPG")), QByteArray("old contents"));
    QCOMPARE(filesIn(window.drives.a), (QStringList {"large.JPG", "large.bmp"}));
    // Nor did the old file go to the Trash for a file that was never written.
    QVERIFY(trashedFrom(window.onA("large.JPG")).isEmpty());
}

// While another job runs, the command is refused with the clear answer before any dialog, and
// the panes still browse.
void TestConversion::refusedWhileAnotherJobRuns()
{
    Window window({{"a.bmp", bitmapOf(picture)}});
    window.drives.dir.makeFile(QStringLiteral("B/other.bmp"), bitmapOf(picture));
    select(*window.form->filtre_rep, {"a.bmp"}, QStringLiteral("a.bmp"));
    DialogAnswers answers({""});
    QSemaphore release;
    window.form->jobs().start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
    const auto refusal = errorFrom<Exception>([&] { window.form->ConvertBmpJPG1Click(); });
    window.form->repert_list->setDirectory(window.drives.b);
    const QStringList browsed = items(*window.form->filtre_rep);
    release.release();
    QVERIFY(JobWait::ended(*window.form));
    QVERIFY(refusal);
    QVERIFY2(refusal->message().startsWith(QStringLiteral("Une autre opération est en cours")),
        qPrintable(refusal->message()));
    QCOMPARE(answers.answerer->answered(), 0);
    QCOMPARE(browsed, QStringList {"other.bmp"});
    QCOMPARE(filesIn(window.drives.a), QStringList {"a.bmp"});
}

BRINDLEWICK_TEST_MAIN(TestConversion)
#include "tst_conversion.moc"
