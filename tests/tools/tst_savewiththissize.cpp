// "Save with this size" through the main window: the enlarged picture written at the size
// the view shows it, with content that matches its name, the save dialog answered as a user
// would, and the view closed afterwards whatever the answer.
#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TGraphic.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"
#include "tools/EnlargedView.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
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
    list.OnChange();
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

// Pane 1 on folder A with `name`, its picture opened in the enlarged view.
struct Window {
    TwoDrives drives;
    std::unique_ptr<TForm2> form;

    explicit Window(const QString &name)
    {
        PictureWriter::save(TestDir::pattern(120, 80), drives.onA(name));
        form = std::make_unique<TForm2>();
        form->resize(640, 480);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->repert_list->setDirectory(drives.a);
        form->repert_list2->setDirectory(drives.b);
        select(*form->filtre_rep, name);
        form->Image1DblClick(form->Image1);
        QVERIFY(EnlargedView::inView(*form, *form->Image1));
    }
};

} // namespace

class TestSaveWithThisSize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The picture at its shown size, as the kind its name and the current file say.
    void savesAsShown_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bitmap at its own size") << "a.BMP"
                                                << "own.BMP" << QSize(120, 80) << QByteArray("bmp");
        QTest::newRow("bitmap zoomed") << "a.BMP"
                                       << "zoomed.BMP" << QSize(252, 168) << QByteArray("bmp");
        QTest::newRow("JPEG zoomed") << "a.JPG"
                                     << "zoomed.jpg" << QSize(126, 84) << QByteArray("jpeg");
        QTest::newRow("JPEG over itself") << "a.JPG"
                                          << "a.JPG" << QSize(126, 84) << QByteArray("jpeg");
        QTest::newRow("GIF") << "a.GIF"
                             << "out.GIF" << QSize(120, 80) << QByteArray("gif");
    }

    void savesAsShown()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QSize, shown);
        QFETCH(QByteArray, format);
        Window w(current);
        TForm2 &form = *w.form;
        form.Image1->resize(shown);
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
        QCOMPARE(answer.answered(), overItself ? 2 : 1);
        if (overItself)
            QVERIFY(answer.seenTexts().value(0).contains(typed));
        const QString written = w.drives.onA(typed);
        QCOMPARE(formatOf(written), format);
        QCOMPARE(sizeOf(written), shown);
        // Replaced whole: nothing beside the files by their own names, no staging name left.
        QStringList expected {current, typed};
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(QDir(w.drives.a).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
        // The view is closed and the list re-read.
        QVERIFY(!EnlargedView::inView(form, *form.Image1));
        QVERIFY(form.filtre_rep->fileName().isEmpty());
        // Chosen again, the pane's preview reads the new file, not the picture it showed before.
        select(*form.filtre_rep, typed);
        const TGraphic *preview = form.Image1->picture().graphic();
        QVERIFY(preview);
        QCOMPARE(QSize(preview->width(), preview->height()), shown);
        if (overItself) {
            const QImage decoded = preview->toImage().convertToFormat(QImage::Format_RGB888);
            QCOMPARE(decoded.size(), shown);
            QCOMPARE(decoded, QImage(written, "jpeg").convertToFormat(QImage::Format_RGB888));
        }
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
        QVERIFY(!EnlargedView::inView(form, *form.Image1));
    }

    // Pane 2's picture is not in the view: no dialog, and the view still closes.
    void pictureNotInTheViewOpensNoDialog()
    {
        Window w(QStringLiteral("a.BMP"));
        TForm2 &form = *w.form;
        ModalAnswerer answer([](QWidget *modal) { modal->close(); });
        form.Savewiththissize2Click();
        QCOMPARE(answer.answered(), 0);
        QVERIFY(!EnlargedView::inView(form, *form.Image1));
    }
};

BRINDLEWICK_TEST_MAIN(TestSaveWithThisSize)

#include "tst_savewiththissize.moc"
