// "Save with this size" through the main window: the enlarged picture written at the size
// the view shows it, with content that matches its name and what a photo carries, the save
// dialog answered as a user would, and the view closed afterwards whatever the answer.
#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TGraphic.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileLists.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tools/EnlargedView.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>
#include <memory>

namespace {

using namespace TestFiles;

void select(TFileListBox &list, const QString &name)
{
    for (int i = 0; i < list.count(); ++i) {
        list.setSelected(i, list.item(i) == name);
        if (list.item(i) == name)
            list.setItemIndex(i);
    }
    Q_EMIT list.listChanged();
    FileLists::waitForPictures(*list.window());
}

// What Qt's readers make of a file's bytes alone, whatever its name says.
QByteArray formatOf(const QString &path)
{
    QByteArray bytes = contents(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

QSize sizeOf(const QString &path)
{
    QByteArray bytes = contents(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// A black background under a few flat shapes, as in a drawing or a night photo: the
// bottom-left pixel is black, like most of the picture.
QImage blackBackground()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(10, 8, 40, 30, QColor(220, 40, 40));
    painter.fillRect(60, 30, 50, 40, QColor(40, 160, 230));
    painter.fillRect(20, 50, 20, 20, QColor(250, 220, 60));
    return image;
}

// The picture control's own drawing over white: what the view shows of the picture.
QImage shownOnWhite(TImage &image)
{
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    image.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    return shown;
}

QByteArray bitmapOf(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "bmp");
    return buffer.data();
}

QImage decoded(const QString &path)
{
    QByteArray bytes = contents(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read().convertToFormat(QImage::Format_RGB32);
}

// Pane 1 on folder A with `name`, its picture opened in the enlarged view.
struct Window : TestWindow {
    // `bytes`: the file's content; a drawing written as its name says when there are none.
    explicit Window(const QString &name, const QByteArray &bytes = {})
    {
        if (bytes.isEmpty()) {
            PictureWriter::save(blackBackground(), drives.onA(name));
        } else {
            QFile file(drives.onA(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        open(Placing::Shown);
        if (!QTest::currentTestFailed())
            enlarge(name);
    }
};

} // namespace

class TestSaveWithThisSize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file holds the picture the view shows, at its shown size, as the kind its name and
    // the current file say, under the name confirmed whatever it holds. Zoomed with the "+"
    // key typed in the pane's list. A bitmap is drawn opaque, as the view draws it: drawn
    // see-through, every pixel of its bottom-left colour came out white.
    void savesAsShown_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("zoomSteps");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("minPsnr"); // 99: the very pixels
        QTest::newRow("BMP at its own size") << "a.BMP"
                                             << "own.BMP" << 0 << QByteArray("bmp") << 99.0;
        QTest::newRow("BMP zoomed") << "a.BMP"
                                    << "zoomed.BMP" << 3 << QByteArray("bmp") << 99.0;
        QTest::newRow("BMP over itself") << "a.BMP"
                                         << "a.BMP" << 0 << QByteArray("bmp") << 99.0;
        QTest::newRow("BMP, name with quotes") << "a.BMP"
                                               << "it's \"q\".BMP" << 1 << QByteArray("bmp") << 99.0;
        QTest::newRow("JPEG at its own size") << "a.JPG"
                                              << "own.jpg" << 0 << QByteArray("jpeg") << 35.0;
        QTest::newRow("JPEG zoomed") << "a.JPG"
                                     << "zoomed.jpg" << 1 << QByteArray("jpeg") << 35.0;
        QTest::newRow("JPEG over itself") << "a.JPG"
                                          << "a.JPG" << 1 << QByteArray("jpeg") << 35.0;
        QTest::newRow("GIF at its own size") << "a.GIF"
                                             << "own.GIF" << 0 << QByteArray("gif") << 35.0;
        QTest::newRow("GIF zoomed") << "a.GIF"
                                    << "zoomed.GIF" << 2 << QByteArray("gif") << 30.0;
        QTest::newRow("ICO at its own size") << "a.ICO"
                                             << "own.ICO" << 0 << QByteArray("ico") << 99.0;
        QTest::newRow("ICO zoomed") << "a.ICO"
                                    << "zoomed.ICO" << 2 << QByteArray("ico") << 99.0;
    }

    void savesAsShown()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(int, zoomSteps);
        QFETCH(QByteArray, format);
        QFETCH(double, minPsnr);
        Window w(current);
        TForm2 &form = *w.form;
        TImage &image = *form.Image1;
        const QSize natural(image.picture().width(), image.picture().height());
        QCOMPARE(image.size(), natural);
        QSize shown = natural;
        for (int step = 0; step < zoomSteps; ++step) {
            QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
            shown = QSize(EnlargedView::zoomedIn(shown.width()), EnlargedView::zoomedIn(shown.height()));
        }
        QCOMPARE(image.size(), shown);
        const QImage onScreen = shownOnWhite(image);
        const bool overItself = typed == current;
        // Over an existing name the dialog asks first, a second modal inside the first, and is
        // told yes: the answerer has to stay for both.
        ModalAnswerer answer(
            [&typed](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    box->button(QMessageBox::Yes)->click();
                else
                    SaveDialogAnswer::typeAndSave(modal, typed);
            },
            overItself ? 2 : 1);
        form.Savewiththissize1Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer.answered(), overItself ? 2 : 1);
        if (overItself)
            QVERIFY(answer.seenTexts().value(0).contains(typed));
        const QString written = w.drives.onA(typed);
        QCOMPARE(formatOf(written), format);
        QCOMPARE(sizeOf(written), shown);
        const QImage saved = decoded(written);
        const double closeness = psnr(saved, onScreen);
        QVERIFY2(closeness >= minPsnr, qPrintable(QString::number(closeness)));
        if (format == "bmp" && zoomSteps == 0)
            QCOMPARE(saved, blackBackground());
        // Replaced whole: nothing beside the files by their own names, no staging name left.
        QStringList expected {current, typed};
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(QDir(w.drives.a).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
        // The view is closed and the list re-read.
        QVERIFY(!form.enlargedView().inView(image));
        QVERIFY(form.filtre_rep->fileName().isEmpty());
        // Chosen again, the pane's preview reads the new file, not the picture it showed before.
        select(*form.filtre_rep, typed);
        const TGraphic *preview = image.picture().graphic();
        QVERIFY(preview);
        if (format != "ico")
            QCOMPARE(QSize(preview->width(), preview->height()), shown);
        if (overItself && format == "jpeg") {
            const QImage reread = preview->toImage().convertToFormat(QImage::Format_RGB888);
            QCOMPARE(reread.size(), shown);
            QCOMPARE(reread, QImage(written, "jpeg").convertToFormat(QImage::Format_RGB888));
        }
    }

    // A name typed with another extension than the current file's holds what that extension
    // says, as the readers tell it from the bytes alone.
    void savedUnderAnotherExtension_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("zoomSteps");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("minPsnr"); // 99: the very pixels
        QTest::newRow("BMP as PNG") << "a.BMP"
                                    << "other.png" << 0 << QByteArray("png") << 99.0;
        QTest::newRow("GIF zoomed as PNG") << "a.GIF"
                                           << "zoomed.PNG" << 2 << QByteArray("png") << 99.0;
        QTest::newRow("JPEG as PNG") << "a.JPG"
                                     << "photo.png" << 1 << QByteArray("png") << 99.0;
        QTest::newRow("BMP as JPEG") << "a.BMP"
                                     << "other.jpeg" << 0 << QByteArray("jpeg") << 30.0;
        QTest::newRow("ICO as BMP") << "a.ICO"
                                    << "icon.bmp" << 0 << QByteArray("bmp") << 99.0;
    }
    void savedUnderAnotherExtension()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(int, zoomSteps);
        QFETCH(QByteArray, format);
        QFETCH(double, minPsnr);
        Window w(current);
        TForm2 &form = *w.form;
        TImage &image = *form.Image1;
        for (int step = 0; step < zoomSteps; ++step)
            QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
        const QImage onScreen = shownOnWhite(image);
        ModalAnswerer answer([&typed](QWidget *modal) { SaveDialogAnswer::typeAndSave(modal, typed); });
        form.Savewiththissize1Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer.answered(), 1);
        const QString written = w.drives.onA(typed);
        QCOMPARE(formatOf(written), format);
        QCOMPARE(sizeOf(written), onScreen.size());
        const double closeness = psnr(decoded(written), onScreen);
        QVERIFY2(closeness >= minPsnr, qPrintable(QString::number(closeness)));
        QVERIFY(!form.enlargedView().inView(image));
    }

    // A name whose extension no kind written here has: the error box names it, nothing is
    // written, and the view stays open as after any failure.
    void extensionItCannotWriteGoesToTheErrorBox()
    {
        Window w(QStringLiteral("a.BMP"));
        TForm2 &form = *w.form;
        ModalAnswerer answer(
            [](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    box->button(QMessageBox::Ok)->click();
                else
                    SaveDialogAnswer::typeAndSave(modal, QStringLiteral("other.tif"));
            },
            2);
        form.Savewiththissize1Click();
        QVERIFY(JobWait::ended(form));
        QTRY_COMPARE(answer.answered(), 2);
        QCOMPARE(answer.seenTexts(),
            QStringList {ErrorBox::boxText(
                QStringLiteral("Ne peut créer le fichier %1 : ce programme n'écrit pas d'image .tif (il "
                               "écrit .bmp, .jpg, .jpeg, .png, .gif et .ico)")
                    .arg(w.drives.onA(QStringLiteral("other.tif"))))});
        QCOMPARE(
            QDir(w.drives.a).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList {"a.BMP"});
        QVERIFY(form.enlargedView().inView(*form.Image1));
    }

    // A phone photo taken turned, zoomed in the view and saved as JPEG: the file keeps the
    // photo's EXIF block (the date it was taken) and its colour profile, says it is upright, and
    // gives its new size, as the system's own EXIF reader sees it.
    void photoKeepsItsExifAndProfile()
    {
        const QSize stored(300, 200);
        const QByteArray profile = TaggedPhoto::iccProfile();
        Window w(QStringLiteral("photo.JPG"),
            TaggedPhoto::withMarkers(JpegCodec::encode(TaggedPhoto::quarters(stored)),
                TaggedPhoto::exifBlock(6, stored), TaggedPhoto::iccChunks(profile, 50)));
        TForm2 &form = *w.form;
        QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
        const QSize shown(EnlargedView::zoomedIn(200), EnlargedView::zoomedIn(300));
        QCOMPARE(form.Image1->size(), shown);
        ModalAnswerer answer(
            [](QWidget *modal) { SaveDialogAnswer::typeAndSave(modal, QStringLiteral("kept.jpg")); });
        form.Savewiththissize1Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer.answered(), 1);
        const QString written = w.drives.onA(QStringLiteral("kept.jpg"));
        QCOMPARE(sizeOf(written), shown);

        const auto exiftool = [&written](const QStringList &arguments) {
            QProcess tool;
            tool.start(QStringLiteral("exiftool"), arguments + QStringList {written});
            if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
                return QByteArray("exiftool failed: ") + tool.readAllStandardError();
            return tool.readAllStandardOutput();
        };
        const QByteArray tags = exiftool({QStringLiteral("-n"), QStringLiteral("-s3"),
            QStringLiteral("-Orientation"), QStringLiteral("-DateTimeOriginal"),
            QStringLiteral("-ExifImageWidth"), QStringLiteral("-ExifImageHeight")});
        QCOMPARE(tags,
            QByteArray("1\n") + TaggedPhoto::DateTaken + "\n" + QByteArray::number(shown.width()) + "\n"
                + QByteArray::number(shown.height()) + "\n");
        QCOMPARE(exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile")}), profile);
    }

    // A cancelled dialog writes nothing; the view closes all the same.
    void cancelWritesNothing()
    {
        Window w(QStringLiteral("a.BMP"));
        TForm2 &form = *w.form;
        const QByteArray before = contents(w.drives.onA(QStringLiteral("a.BMP")));
        ModalAnswerer answer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        form.Savewiththissize1Click();
        QCOMPARE(answer.answered(), 1);
        QCOMPARE(QDir(w.drives.a).entryList(QDir::Files | QDir::Hidden), QStringList {"a.BMP"});
        QCOMPARE(contents(w.drives.onA(QStringLiteral("a.BMP"))), before);
        QVERIFY(!form.enlargedView().inView(*form.Image1));
    }

    // Pane 2's picture is not in the view: no dialog, and the view still closes.
    void pictureNotInTheViewOpensNoDialog()
    {
        Window w(QStringLiteral("a.BMP"));
        TForm2 &form = *w.form;
        ModalAnswerer answer([](QWidget *modal) { modal->close(); });
        form.Savewiththissize2Click();
        QCOMPARE(answer.answered(), 0);
        QVERIFY(!form.enlargedView().inView(*form.Image1));
    }

    // "Annuler" while a large picture is written over its own file: the file keeps its bytes,
    // nothing is left beside it, and the view stays open as after a failure.
    void cancelledSaveKeepsTheOldFile()
    {
        Window w(QStringLiteral("a.BMP"), bitmapOf(TestDir::pattern(4000, 3000)));
        TForm2 &form = *w.form;
        const QByteArray before = contents(w.drives.onA(QStringLiteral("a.BMP")));
        ModalAnswerer answer(
            [](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    box->button(QMessageBox::Yes)->click();
                else
                    SaveDialogAnswer::typeAndSave(modal, QStringLiteral("a.BMP"));
            },
            2);
        form.jobs().setShowDelayMs(0);
        ProgressCancel cancel;
        form.Savewiththissize1Click();
        QVERIFY(JobWait::ended(form));
        QVERIFY(cancel.pressed);
        QCOMPARE(
            QDir(w.drives.a).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList {"a.BMP"});
        QCOMPARE(contents(w.drives.onA(QStringLiteral("a.BMP"))), before);
        QVERIFY(form.enlargedView().inView(*form.Image1));
    }

    // While another job runs, the save is refused with the clear answer, nothing is written, and
    // the other pane still browses.
    void refusedWhileAnotherJobRuns()
    {
        Window w(QStringLiteral("a.BMP"));
        TForm2 &form = *w.form;
        w.drives.dir.makeFile(QStringLiteral("B/other.bmp"), contents(w.drives.onA(QStringLiteral("a.BMP"))));
        ModalAnswerer answer(
            [](QWidget *modal) { SaveDialogAnswer::typeAndSave(modal, QStringLiteral("b.BMP")); });
        QSemaphore release;
        form.jobs().start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
        const auto refusal = errorFrom<Exception>([&] { form.Savewiththissize1Click(); });
        form.repert_list2->setDirectory(w.drives.a);
        form.repert_list2->setDirectory(w.drives.b);
        const QStringList browsed = FileLists::items(*form.filtre_rep2);
        release.release();
        QVERIFY(JobWait::ended(form));
        QVERIFY(refusal);
        QVERIFY2(refusal->message().startsWith(QStringLiteral("Une autre opération est en cours")),
            qPrintable(refusal->message()));
        QCOMPARE(browsed, QStringList {"other.bmp"});
        QCOMPARE(QDir(w.drives.a).entryList(QDir::Files | QDir::Hidden), QStringList {"a.BMP"});
    }
};

BRINDLEWICK_TEST_MAIN(TestSaveWithThisSize)

#include "tst_savewiththissize.moc"
