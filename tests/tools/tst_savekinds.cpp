// "Save with this size" of a picture of the kinds the program reads but does not write (HEIC,
// AVIF, JPEG XL, PNG, WebP, TIFF): the name proposed is the JPEG one, and the file written is a
// JPEG at the size shown, keeping the photo's EXIF date, so that its content matches its name.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/JpegCodec.h"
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
#include <QtTest>
#include <memory>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

} // namespace

class TestSaveKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedAsJpeg_data();
    void savedAsJpeg();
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
    const QSize shown(EnlargedView::zoomedIn(120), EnlargedView::zoomedIn(80));
    QCOMPARE(form.Image1->size(), shown);

    QString proposed;
    ModalAnswerer answer([&proposed](QWidget *modal) {
        proposed = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        SaveDialogAnswer::saveAsProposed(modal);
    });
    form.Savewiththissize1Click();
    QVERIFY(JobWait::ended(form));
    QCOMPARE(answer.answered(), 1);
    const QString base = QFileInfo(name).completeBaseName();
    QCOMPARE(proposed, base + QStringLiteral(".JPG"));
    const QString written = drives.onA(base + QStringLiteral(".JPG"));
    const QByteArray bytes = contents(written);
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(JpegCodec::readHeader(JpegCodec::Source(bytes)).size, shown);
    QVERIFY(QFile::exists(path));
    if (name.endsWith(QLatin1String(".png")))
        return;
    QProcess tool;
    tool.start(QStringLiteral("exiftool"),
        {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-Orientation"),
            QStringLiteral("-DateTimeOriginal"), QStringLiteral("-ExifImageWidth"), written});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.readAllStandardOutput(),
        QByteArray("1\n") + TaggedPhoto::DateTaken + "\n" + QByteArray::number(shown.width()) + "\n");
}

BRINDLEWICK_TEST_MAIN(TestSaveKinds)
#include "tst_savekinds.moc"
