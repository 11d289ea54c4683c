// A file whose name is not UTF-8 ("caf\xE9.jpg" from an old card) through the main window: listed,
// previewed, enlarged, copied, moved, renamed, deleted, converted, dragged, dropped and printed,
// its name's bytes kept as they are. What the folders hold is read back by its bytes (readdir),
// not through Qt, which would decode the names its own way.

#include "fileops/DragDrop.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/sysutils/FileNames.h"
#include "tests/print/support/PrintFixture.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PdfPages.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tools/EnlargedView.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDrag>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

namespace {

using namespace FileLists;
using TestFiles::nameBytesIn;

const QByteArray latinName = "caf\xe9.bmp";

QByteArray bitmapOf(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "bmp");
    return buffer.data();
}

QImage picture()
{
    return PrintFixture::solid(40, 30, Qt::red);
}

// The rightmost column with anything but the background's colour.
int inkRight(const QImage &image)
{
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                right = x;
    return right;
}

// The address a drag names a path of the test by: the bytes, percent-encoded.
QByteArray addressOf(const QString &folder, const QByteArray &name)
{
    return "file://" + (FileNames::encode(folder) + '/' + name).toPercentEncoding("/");
}

// Answers the window's questions as a user does: yes to a message box, and `name` put as it is
// into the name box of the save dialog (a stand-in cannot be typed on a keyboard), then Save. One
// answer to spare closes an error box that should not come, so the test fails instead of waiting.
ModalAnswerer *answerWith(const QString &name, int times = 2)
{
    return new ModalAnswerer(
        [name](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                for (QAbstractButton *button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::YesRole
                        || box->buttonRole(button) == QMessageBox::AcceptRole)
                        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            if (!name.isEmpty())
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
            auto *save = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
            QMetaObject::invokeMethod(save, &QAbstractButton::click, Qt::QueuedConnection);
        },
        times);
}

void runCommand(TForm2 &form, const QString &command)
{
    // The drags of pane 1's selection, dropped where the user lets go.
    if (command == QLatin1String("drag to pane 2"))
        return form.filtre_rep2DragDrop(form.filtre_rep);
    if (command == QLatin1String("drag to the bin"))
        return form.Image3DragDrop(form.filtre_rep);
    using Handler = void (TForm2::*)();
    const QHash<QString, Handler> handlers {
        {QStringLiteral("copy"), &TForm2::Copier1Click},
        {QStringLiteral("move"), &TForm2::deplacer1Click},
        {QStringLiteral("delete"), &TForm2::effecer1Click},
        {QStringLiteral("rename"), &TForm2::renomer1Click},
        {QStringLiteral("convert"), &TForm2::ConvertBmpJPG1Click},
    };
    (form.*handlers.value(command))();
}

} // namespace

class TestNamesNotUtf8 : public QObject {
    Q_OBJECT

private:
    // Pane 1 on drive A holding `name` (bytes) with `contents`, pane 2 on drive B.
    static QString prepare(PrintFixture &fixture, const QByteArray &name, const QByteArray &contents)
    {
        const QString path = fixture.drives.dir.makeFileNamed("A/" + name, contents);
        fixture.form->repert_list->setDirectory(fixture.drives.a);
        fixture.form->repert_list2->setDirectory(fixture.drives.b);
        fixture.form->filtre_rep->update();
        return path;
    }

private Q_SLOTS:
    void listedPreviewedAndEnlarged()
    {
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        prepare(fixture, latinName, bitmapOf(picture()));
        const QString shown = FileNames::decode(latinName);
        QCOMPARE(items(*form.filtre_rep), QStringList {shown});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The stray byte is drawn (a box), not dropped: the row's text reaches further than without it.
        const int drawnTo = inkRight(form.filtre_rep->viewport()->grab().toImage());
        QCOMPARE(::rename((FileNames::encode(fixture.drives.a) + "/" + latinName).constData(),
                     (FileNames::encode(fixture.drives.a) + "/caf.bmp").constData()),
            0);
        form.filtre_rep->update();
        QCOMPARE(items(*form.filtre_rep), QStringList {QStringLiteral("caf.bmp")});
        QVERIFY(drawnTo > inkRight(form.filtre_rep->viewport()->grab().toImage()));
        QCOMPARE(::rename((FileNames::encode(fixture.drives.a) + "/caf.bmp").constData(),
                     (FileNames::encode(fixture.drives.a) + "/" + latinName).constData()),
            0);
        form.filtre_rep->update();
        clickItem(*form.filtre_rep, shown);
        QCOMPARE(form.Image1->picture().width(), 40);
        QCOMPARE(form.Image1->picture().height(), 30);
        form.Image1DblClick(form.Image1);
        QVERIFY(form.enlargedView().inView(*form.Image1));
    }

    void folderListedAndEntered()
    {
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        const QString folder = fixture.drives.dir.makeDirNamed("A/\xff\x80 dossier");
        fixture.drives.dir.makeFileNamed("A/\xff\x80 dossier/" + latinName, bitmapOf(picture()));
        // The window opened on A before the folder was made: the list is read anew on the way back.
        form.repert_list->setDirectory(fixture.drives.b);
        form.repert_list->setDirectory(fixture.drives.a);
        QStringList folders;
        for (int i = 0; i < form.repert_list->count(); ++i)
            folders << form.repert_list->itemText(i);
        QVERIFY2(folders.contains(FileNames::decode("\xff\x80 dossier")), qPrintable(folders.join(u'|')));
        form.repert_list->setDirectory(folder);
        QCOMPARE(form.repert_list->directory(), folder);
        QCOMPARE(form.filtre_rep->directory(), folder);
        QCOMPARE(items(*form.filtre_rep), QStringList {FileNames::decode(latinName)});
    }

    void fileCommandsKeepTheBytes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("answer"); // the name given in the save dialog
        QTest::addColumn<QByteArrayList>("onA");
        QTest::addColumn<QByteArrayList>("onB");
        const QByteArray name = "caf\xe9.jpg";
        QTest::newRow("copy") << "copy" << name << QString() << QByteArrayList {name}
                              << QByteArrayList {name};
        QTest::newRow("move") << "move" << name << QString() << QByteArrayList {} << QByteArrayList {name};
        QTest::newRow("delete") << "delete" << name << QString() << QByteArrayList {} << QByteArrayList {};
        QTest::newRow("drag to pane 2")
            << "drag to pane 2" << name << QString() << QByteArrayList {name} << QByteArrayList {name};
        QTest::newRow("drag to the bin")
            << "drag to the bin" << name << QString() << QByteArrayList {} << QByteArrayList {};
        QTest::newRow("rename to another not UTF-8") << "rename" << name << FileNames::decode("\xe8t\xe9.jpg")
                                                     << QByteArrayList {"\xe8t\xe9.jpg"} << QByteArrayList {};
        QTest::newRow("rename to UTF-8") << "rename" << name << QStringLiteral("plain.jpg")
                                         << QByteArrayList {"plain.jpg"} << QByteArrayList {};
        QTest::newRow("rename from UTF-8 to not UTF-8")
            << "rename" << QByteArray("plain.jpg") << FileNames::decode(name) << QByteArrayList {name}
            << QByteArrayList {};
    }

    void fileCommandsKeepTheBytes()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, source);
        QFETCH(QString, answer);
        QFETCH(QByteArrayList, onA);
        QFETCH(QByteArrayList, onB);
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        prepare(fixture, source, "photo");
        const QString shown = FileNames::decode(source);
        select(*form.filtre_rep, {shown}, shown);
        std::unique_ptr<ModalAnswerer> answerer(answerWith(answer));
        runCommand(form, command);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(nameBytesIn(fixture.drives.a), onA);
        QCOMPARE(nameBytesIn(fixture.drives.b), onB);
        for (const QByteArray &name : onA)
            QCOMPARE(TestFiles::contents(fixture.drives.onA(FileNames::decode(name))), QByteArray("photo"));
        for (const QByteArray &name : onB)
            QCOMPARE(TestFiles::contents(fixture.drives.onB(FileNames::decode(name))), QByteArray("photo"));
        // The lists read again show what the folders hold.
        QStringList expected;
        for (const QByteArray &name : onA)
            expected << FileNames::decode(name);
        QCOMPARE(items(*form.filtre_rep), expected);
    }

    void conversionWritesTheSameName_data()
    {
        QTest::addColumn<QByteArray>("folder"); // inside drive A
        QTest::newRow("in a folder in UTF-8") << QByteArray();
        // Qt's save dialog cannot open this folder: the proposed name keeps its whole path.
        QTest::newRow("in a folder not UTF-8") << QByteArray("\xff\x80 dossier");
    }

    void conversionWritesTheSameName()
    {
        QFETCH(QByteArray, folder);
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        const QByteArray name = "caf\xe9.jpg";
        QString where = fixture.drives.a;
        if (!folder.isEmpty())
            where = fixture.drives.dir.makeDirNamed("A/" + folder);
        prepare(fixture, folder.isEmpty() ? name : folder + '/' + name, JpegCodec::encode(picture(), 90));
        form.repert_list->setDirectory(where);
        select(*form.filtre_rep, {FileNames::decode(name)}, FileNames::decode(name));
        // The name proposed ("caf\xE9.BMP") confirmed as it stands; JPEG to BMP is written in lower case.
        std::unique_ptr<ModalAnswerer> answerer(answerWith(QString()));
        runCommand(form, QStringLiteral("convert"));
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answerer->answered(), 1);
        QCOMPARE(nameBytesIn(where), (QByteArrayList {"caf\xe9.bmp", name}));
        const QImage written
            = QImage::fromData(TestFiles::contents(where + FileNames::decode("/caf\xe9.bmp")), "bmp");
        QCOMPARE(written.size(), QSize(40, 30));
    }

    void dragCarriesTheBytes()
    {
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        prepare(fixture, latinName, "photo");
        selectOnly(*form.filtre_rep, {FileNames::decode(latinName)});
        QDrag drag(form.filtre_rep);
        drag.setMimeData(new QMimeData);
        Pane &pane = form.pane1();
        DragDrop::prepareDrag(pane, drag);
        const QByteArray uris = drag.mimeData()->data(QStringLiteral("text/uri-list")).trimmed();
        QCOMPARE(uris, addressOf(fixture.drives.a, latinName));
        QVERIFY(uris.endsWith("/caf%E9.bmp"));
    }

    // A file manager drops "caf%E9.bmp": pane 2 opens its folder and shows that very file.
    void dropFromAnotherProgramOpensTheFile()
    {
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        prepare(fixture, latinName, bitmapOf(picture()));
        fixture.drives.dir.makeFile(QStringLiteral("A/caf.bmp"), bitmapOf(PrintFixture::solid(10, 10)));
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), addressOf(fixture.drives.a, latinName) + "\r\n");
        QVERIFY(form.filesDropped(&data));
        waitForPictures(form);
        QCOMPARE(form.repert_list2->directory(), fixture.drives.a);
        QCOMPARE(form.Image2->picture().width(), 40);
    }

    void printsThePicture()
    {
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        prepare(fixture, latinName, bitmapOf(picture()));
        clickItem(*form.filtre_rep, FileNames::decode(latinName));
        form.Image1->Tag = 1;
        form.Image2->Tag = 0;
        fixture.preview->Scale = 1;
        fixture.preview->PreparePreview();
        std::unique_ptr<ModalAnswerer> answerer(new ModalAnswerer([](QWidget *modal) {
            QVERIFY(qobject_cast<QPrintDialog *>(modal));
            qobject_cast<QDialog *>(modal)->accept();
        }));
        fixture.preview->PrintButtonClick();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(PdfPages::pageCount(fixture.pdf), 1);
        QCOMPARE(PdfPages::imageSizes(fixture.pdf), QList<QSize> {QSize(40, 30)});
    }
};

BRINDLEWICK_TEST_MAIN(TestNamesNotUtf8)
#include "tst_namesnotutf8.moc"
