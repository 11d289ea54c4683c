// Copy, Move, Delete and Rename on a pane's selected files, through the main
// window on two test folders standing in for drives, with the real warning
// boxes, error box and save dialog answered as a user would.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "tests/support/CardPanes.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ListReads.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using SaveDialogAnswer::typeAndSave;

using namespace FileLists;
using namespace TestFiles;

// Runs a pane's copy, move, delete and rename through the real main window and checks the outcome
// twice: in the folders on disk and in the file lists on screen. A test typically fills the two
// folders, builds the form on them, selects files, installs whatever will answer the modal boxes,
// starts the command by key or handler, and waits for the job to end before comparing. The
// answerer has to exist before the command starts, since a modal box would otherwise wait for a
// user. Files are seeded with their drive letter and name, so their bytes show where they came
// from. A list that differs from its folder shows that it was not read again.
TFileListBox &fileList(TForm2 &form, int pane)
{
    return pane == 1 ? *form.filtre_rep : *form.filtre_rep2;
}

// The pane handlers by command name.
void runCommand(TForm2 &form, int pane, const QString &command)
{
    using Handler = void (TForm2::*)();
    // Holds the pane 1 handler first and the pane 2 handler second. The command must be one of
    // these four names: value() returns a pair of null member pointers for any other key, and
    // those cannot be called.
    const QHash<QString, std::pair<Handler, Handler>> handlers {
        {QStringLiteral("copy"), {&TForm2::Copier1Click, &TForm2::Copier2Click}},
        {QStringLiteral("move"), {&TForm2::deplacer1Click, &TForm2::Deplacer2Click}},
        {QStringLiteral("delete"), {&TForm2::effecer1Click, &TForm2::effacer2Click}},
        {QStringLiteral("rename"), {&TForm2::renomer1Click, &TForm2::Renomer2Click}},
    };
    const auto [first, second] = handlers.value(command);
    (form.*(pane == 1 ? first : second))();
}

// Pane 1 on drive A, pane 2 on drive B (or both on A), each with its files.
struct Window : TestWindow {
    Window(const QStringList &onA, const QStringList &onB, bool bothOnA = false)
    {
        for (const QString &name : onA)
            drives.dir.makeFile(QStringLiteral("A/") + name, "A:" + name.toUtf8());
        for (const QString &name : onB)
            drives.dir.makeFile(QStringLiteral("B/") + name, "B:" + name.toUtf8());
        open(Placing::Hidden, drives.a, bothOnA ? drives.a : drives.b);
    }
    QString folder(int pane) const { return pane == 1 ? drives.a : drives.b; }
    QString file(int pane, const QString &name) const { return folder(pane) + QLatin1Char('/') + name; }
};

// Plays the user of the progress window: notes what it shows each time it paints, presses
// "Annuler" after its first paint, and closes any message box, noting its text.
class ProgressWatcher : public QObject {
public:
    // Installed on the application object, the filter sees the events of every widget, including
    // windows that do not exist yet. The watcher must therefore be created before the command
    // starts.
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    bool shown = false;
    // Becomes null by itself when the progress window is destroyed, which is how a test can tell
    // that the window has gone and not merely been hidden.
    QPointer<QWidget> window;
    QStringList countTexts;
    QStringList boxTexts;
    bool cancelled = false;

protected:
    // Watches without interfering: it returns false on every path, so events still reach their
    // widgets and the windows behave as they would without it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::Show && widget->objectName() == QLatin1String("ProgressWindow")) {
            shown = true;
            window = widget;
        }
        // Labels and buttons inside the window get paint events of their own, so the test is on
        // the top-level window. One visible state can therefore add the same count text several
        // times.
        if (event->type() == QEvent::Paint && window && widget->window() == window) {
            const QString count = window->findChild<QLabel *>(QStringLiteral("countLabel"))->text();
            countTexts << count;
            if (!cancelled) {
                // Set before the click, because the click runs the button's slots at once; a
                // repaint they cause would come back through this filter and press the button a
                // second time.
                cancelled = true;
                window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
            }
        }
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(widget)) {
            boxTexts << static_cast<QMessageBox *>(widget)->text();
            // The close is queued because the box is still being shown at this moment; it takes
            // effect once control returns to an event loop.
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

class TestSelectionCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copySendsTheSelectionToTheOtherPane_data()
    {
        QTest::addColumn<int>("pane");
        QTest::newRow("pane 1 to pane 2") << 1;
        QTest::newRow("pane 2 to pane 1") << 2;
    }

    void copySendsTheSelectionToTheOtherPane()
    {
        QFETCH(int, pane);
        // Gives the opposite pane: 3 - 1 = 2 and 3 - 2 = 1.
        const int other = 3 - pane;
        const QStringList names {"a.bmp", "b.jpg", "c.gif"};
        // Only the source pane gets files; the other folder starts empty, so whatever is found
        // there afterwards was put there by the copy.
        Window window(pane == 1 ? names : QStringList {}, pane == 2 ? names : QStringList {});
        TForm2 &form = *window.form;
        select(fileList(form, pane), {"a.bmp", "c.gif"}, QStringLiteral("c.gif"));
        QTest::keyClick(&fileList(form, pane), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        // b.jpg was left out of the selection and must not arrive.
        QCOMPARE(filesIn(window.folder(other)), (QStringList {"a.bmp", "c.gif"}));
        QCOMPARE(contents(window.file(other, QStringLiteral("c.gif"))), contents(window.file(pane, "c.gif")));
        QCOMPARE(filesIn(window.folder(pane)), names);
        // The other list is read again; this one keeps its selection.
        QCOMPARE(items(fileList(form, other)), (QStringList {"a.bmp", "c.gif"}));
        QCOMPARE(selectedItems(fileList(form, pane)), (QStringList {"a.bmp", "c.gif"}));
    }

    // The remaining column covers only the three selected files. The test adds d.bmp itself, as
    // that file is never selected and has to survive in every row.
    void deleteAsksForEachFile_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("remaining");
        // Annuler skips one file and does not end the run: a.bmp goes, b.bmp stays, and the
        // question still comes for c.bmp, which goes too.
        const QStringList cancelSecond {"OK", "Annuler", "OK"};
        QTest::newRow("pane 1, Annuler on the second") << 1 << true << cancelSecond << QStringList {"b.bmp"};
        QTest::newRow("pane 2, Annuler on the second") << 2 << true << cancelSecond << QStringList {"b.bmp"};
        QTest::newRow("pane 1, Annuler on all") << 1 << true << QStringList {"Annuler", "Annuler", "Annuler"}
                                                << QStringList {"a.bmp", "b.bmp", "c.bmp"};
        QTest::newRow("pane 1, no warning") << 1 << false << QStringList {} << QStringList {};
        QTest::newRow("pane 2, no warning") << 2 << false << QStringList {} << QStringList {};
    }

    void deleteAsksForEachFile()
    {
        QFETCH(int, pane);
        QFETCH(bool, warning);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, remaining);
        const QStringList names {"a.bmp", "b.bmp", "c.bmp", "d.bmp"};
        Window window(pane == 1 ? names : QStringList {}, pane == 2 ? names : QStringList {});
        TForm2 &form = *window.form;
        form.Warning->setChecked(warning);
        select(fileList(form, pane), {"a.bmp", "b.bmp", "c.bmp"}, QStringLiteral("a.bmp"));
        // Rows that expect no question still install an answerer. Should a box appear, it is
        // pressed and counted, and the comparison of answered() with 0 fails instead of the test
        // hanging.
        std::unique_ptr<ModalAnswerer> answerer(answers.isEmpty()
                ? ModalAnswerer::pressButton(QStringLiteral("OK"))
                : ModalAnswerer::pressButtons(answers));
        QTest::keyClick(&fileList(form, pane), Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));

        QCOMPARE(answerer->answered(), int(answers.size()));
        // Questions come in list order, and the selected files are the first three names, so
        // question i is about names.at(i). For i = 1 the text must be "delete ", two line breaks,
        // the full path of b.bmp and " ?".
        for (int i = 0; i < answerer->seenTexts().size(); ++i) {
            const QString name = window.file(pane, names.at(i));
            QCOMPARE(
                answerer->seenTexts().at(i), QStringLiteral("delete \n\n") + name + QStringLiteral(" ?"));
            QCOMPARE(answerer->seenTitles().at(i), QStringLiteral("Avertissement"));
        }
        QCOMPARE(filesIn(window.folder(pane)), remaining + QStringList {"d.bmp"});
        QCOMPARE(items(fileList(form, pane)), remaining + QStringList {"d.bmp"});
        // The selection does not survive reading the list again, so an empty one also shows that
        // the list was refreshed after the deletions.
        QVERIFY(selectedItems(fileList(form, pane)).isEmpty());
    }

    // A file that cannot be deleted is passed over without a box, and the run goes on: a.bmp
    // before it and c.bmp after it are both gone. The result depends on file permissions, which do
    // not hold root back, so permissionCasesAsNonRoot runs this test again.
    void readOnlyFileStaysAndNothingIsSaid()
    {
        Window window({"a.bmp", "b.bmp", "c.bmp"}, {});
        TForm2 &form = *window.form;
        makeReadOnly(window.file(1, QStringLiteral("b.bmp")));
        form.Warning->setChecked(false);
        select(*form.filtre_rep, {"a.bmp", "b.bmp", "c.bmp"}, QStringLiteral("b.bmp"));
        std::unique_ptr<ModalAnswerer> noBox(ModalAnswerer::pressButton(QStringLiteral("OK")));
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(noBox->answered(), 0);
        QCOMPARE(filesIn(window.drives.a), QStringList {"b.bmp"});
        QCOMPARE(items(*form.filtre_rep), QStringList {"b.bmp"});
    }

    void deleteRereadsTheOtherListOnlyOnTheSameFolder_data()
    {
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("same folder") << true;
        QTest::newRow("other folder") << false;
    }

    // Deletes a.bmp from pane 1 while pane 2 has b.bmp selected. On different folders, drive B has
    // not changed, so its items would look the same after a new reading; the selection that is
    // still there is what proves the list was left alone.
    void deleteRereadsTheOtherListOnlyOnTheSameFolder()
    {
        QFETCH(bool, sameFolder);
        Window window({"a.bmp", "b.bmp"}, {"a.bmp", "b.bmp"}, sameFolder);
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        select(*form.filtre_rep, {"a.bmp"}, QStringLiteral("a.bmp"));
        select(*form.filtre_rep2, {"b.bmp"}, QStringLiteral("b.bmp"));
        form.effecer1Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(items(*form.filtre_rep), QStringList {"b.bmp"});
        if (sameFolder) {
            QCOMPARE(items(*form.filtre_rep2), QStringList {"b.bmp"});
            QVERIFY(selectedItems(*form.filtre_rep2).isEmpty());
        } else {
            QCOMPARE(items(*form.filtre_rep2), (QStringList {"a.bmp", "b.bmp"}));
            QCOMPARE(selectedItems(*form.filtre_rep2), QStringList {"b.bmp"});
        }
    }

    void copyOntoItsOwnFolderStopsAtTheFirstFile()
    {
        Window window({"a.bmp", "b.bmp"}, {}, true);
        TForm2 &form = *window.form;
        select(*form.filtre_rep, {"a.bmp", "b.bmp"}, QStringLiteral("a.bmp"));
        const QString first = window.file(1, QStringLiteral("a.bmp"));
        QCOMPARE(JobWait::errorBoxesOf(form, [&] { form.Copier1Click(); }),
            QStringList {QStringLiteral("Ne peut créer le fichier ") + first
                + QStringLiteral(" : C'est le fichier source lui-même.")});
        QCOMPARE(filesIn(window.drives.a), (QStringList {"a.bmp", "b.bmp"}));
        QCOMPARE(contents(first), QByteArray("A:a.bmp"));

        // From the keys the user sees the error box; no list is read again.
        window.drives.dir.makeFile(QStringLiteral("A/late.bmp"));
        std::unique_ptr<ModalAnswerer> box(ModalAnswerer::pressButton(QStringLiteral("OK")));
        QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(box->answered(), 1);
        QCOMPARE(box->seenTexts().first(),
            QStringLiteral("Ne peut créer le fichier ") + first
                + QStringLiteral(" : C'est le fichier source lui-même."));
        QCOMPARE(items(*form.filtre_rep2), (QStringList {"a.bmp", "b.bmp"}));
        QCOMPARE(contents(first), QByteArray("A:a.bmp"));
    }

    // Starts from pane 2, which shows drive A here, so source and target are the same file. Two
    // files are selected but only one error box comes, as the first failure ends the run. All
    // three files are then read to make sure none was emptied or removed.
    void moveWithinOneFolderLeavesEveryFile()
    {
        Window window({"a.bmp", "b.bmp", "c.bmp"}, {}, true);
        TForm2 &form = *window.form;
        select(*form.filtre_rep2, {"a.bmp", "c.bmp"}, QStringLiteral("a.bmp"));
        QCOMPARE(JobWait::errorBoxesOf(form, [&] { form.Deplacer2Click(); }).size(), 1);
        QCOMPARE(filesIn(window.drives.a), (QStringList {"a.bmp", "b.bmp", "c.bmp"}));
        for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
            QCOMPARE(contents(window.file(1, QLatin1String(name))), "A:" + QByteArray(name));
    }

    void moveOntoAnExistingName()
    {
        Window window({"pic.bmp", "other.bmp"}, {"pic.bmp"});
        TForm2 &form = *window.form;
        select(*form.filtre_rep, {"pic.bmp"}, QStringLiteral("pic.bmp"));
        // The file there is another one: the user is asked, and chooses to replace it.
        const auto replace = ModalAnswerer::pressButton(QStringLiteral("Replace"));
        QTest::keyClick(form.filtre_rep, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(replace->answered(), 1);
        // The target takes the bytes; the source stays.
        QCOMPARE(contents(window.file(2, QStringLiteral("pic.bmp"))), QByteArray("A:pic.bmp"));
        QCOMPARE(contents(window.file(1, QStringLiteral("pic.bmp"))), QByteArray("A:pic.bmp"));
        QCOMPARE(items(*form.filtre_rep), (QStringList {"other.bmp", "pic.bmp"}));
        QVERIFY(selectedItems(*form.filtre_rep).isEmpty());
    }

    void moveRereadsBothLists()
    {
        Window window({}, {"a.jpg", "b.jpg"});
        TForm2 &form = *window.form;
        select(*form.filtre_rep2, {"b.jpg"}, QStringLiteral("b.jpg"));
        QTest::keyClick(form.filtre_rep2, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(filesIn(window.drives.a), QStringList {"b.jpg"});
        QCOMPARE(filesIn(window.drives.b), QStringList {"a.jpg"});
        QCOMPARE(contents(window.file(1, QStringLiteral("b.jpg"))), QByteArray("B:b.jpg"));
        QCOMPARE(items(*form.filtre_rep), QStringList {"b.jpg"});
        QCOMPARE(items(*form.filtre_rep2), QStringList {"a.jpg"});
    }

    void moveOfReadOnlyFileOntoAnExistingName()
    {
        Window window({"a.bmp", "b.bmp", "c.bmp"}, {"b.bmp"});
        TForm2 &form = *window.form;
        const QString readOnly = window.file(1, QStringLiteral("b.bmp"));
        makeReadOnly(readOnly);
        select(*form.filtre_rep, {"a.bmp", "b.bmp", "c.bmp"}, QStringLiteral("a.bmp"));
        // b.bmp there is another file: the user chooses to replace it, which a read-only source refuses.
        const auto answers = ModalAnswerer::pressButtons({QStringLiteral("Replace"), QStringLiteral("OK")});
        form.deplacer1Click();
        QVERIFY(JobWait::ended(form));
        QTRY_COMPARE(answers->answered(), 2);
        QCOMPARE(answers->seenTexts(), QStringList {QStringLiteral("Cannot move file ") + readOnly + '.'});
        QCOMPARE(filesIn(window.drives.a), (QStringList {"b.bmp", "c.bmp"}));
        QCOMPARE(filesIn(window.drives.b), (QStringList {"a.bmp", "b.bmp"}));
        QCOMPARE(contents(window.file(2, QStringLiteral("b.bmp"))), QByteArray("B:b.bmp"));
        // Neither list was read again.
        QCOMPARE(items(*form.filtre_rep), (QStringList {"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(selectedItems(*form.filtre_rep), (QStringList {"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(items(*form.filtre_rep2), QStringList {"b.bmp"});
    }

    // The two flags follow the folders a command can change: copy touches only the other pane's,
    // delete and rename only their own, move both. The refresh happens even when there was nothing
    // to work on.
    void nothingSelectedOnlyRereads_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("thisRead");
        QTest::addColumn<bool>("otherRead");
        QTest::newRow("copy") << "copy" << false << true;
        QTest::newRow("move") << "move" << true << true;
        QTest::newRow("delete") << "delete" << true << false;
        QTest::newRow("rename") << "rename" << true << false;
    }

    void nothingSelectedOnlyRereads()
    {
        QFETCH(QString, command);
        QFETCH(bool, thisRead);
        QFETCH(bool, otherRead);
        for (int pane : {1, 2}) {
            Window window({"a.bmp", "b.bmp"}, {"a.bmp", "b.bmp"});
            TForm2 &form = *window.form;
            // With the warning on, a delete that wrongly took a file would ask first, and the
            // count of answered boxes would no longer be 0.
            form.Warning->setChecked(true);
            // a.bmp is the current row but is not selected. The commands must go by the selection
            // alone and leave the current file where it is.
            select(fileList(form, pane), {}, QStringLiteral("a.bmp"));
            window.drives.dir.makeFile(QStringLiteral("A/late.bmp"));
            window.drives.dir.makeFile(QStringLiteral("B/late.bmp"));
            std::unique_ptr<ModalAnswerer> noBox(ModalAnswerer::pressButton(QStringLiteral("OK")));
            runCommand(form, pane, command);
            QVERIFY(JobWait::ended(form));
            QCOMPARE(noBox->answered(), 0);
            const QStringList before {"a.bmp", "b.bmp"};
            const QStringList after {"a.bmp", "b.bmp", "late.bmp"};
            // late.bmp appeared on both drives after the lists were read, so it tells a refreshed
            // list from an old one. For copy from pane 1, list 1 keeps two names and list 2 shows
            // three.
            QCOMPARE(items(fileList(form, pane)), thisRead ? after : before);
            QCOMPARE(items(fileList(form, 3 - pane)), otherRead ? after : before);
            QCOMPARE(filesIn(window.drives.a), after);
            QCOMPARE(filesIn(window.drives.b), after);
            // Both drives hold an a.bmp with different bytes. A copy of pane 1's current file
            // would have turned this one into "A:a.bmp".
            QCOMPARE(contents(window.file(2, QStringLiteral("a.bmp"))), QByteArray("B:a.bmp"));
        }
    }

    // Choosing another folder in the save dialog turns the rename into a move: the file leaves
    // drive A and appears on drive B under the new name with its bytes unchanged.
    void renameIntoAnotherFolder()
    {
        Window window({"x.bmp", "y.bmp"}, {"z.bmp"});
        TForm2 &form = *window.form;
        select(*form.filtre_rep, {"x.bmp"}, QStringLiteral("x.bmp"));
        const QString target = window.file(2, QStringLiteral("moved.bmp"));
        // The user goes to the other folder in the dialog and types the new name there.
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            qobject_cast<QFileDialog *>(modal)->setDirectory(window.drives.b);
            typeAndSave(modal, QStringLiteral("moved.bmp"));
        }));
        QTest::keyClick(form.filtre_rep, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer->answered(), 1);
        QCOMPARE(contents(target), QByteArray("A:x.bmp"));
        QCOMPARE(filesIn(window.drives.a), QStringList {"y.bmp"});
        QCOMPARE(items(*form.filtre_rep), QStringList {"y.bmp"});
        // Pane 2 shows that folder but is not read again.
        QCOMPARE(items(*form.filtre_rep2), QStringList {"z.bmp"});
    }

    // A rename never replaces a file: after "Oui" to the dialog's question, the error box says that
    // the name is taken and nothing was renamed; any other refusal reaches the box too, with the
    // system's reason. Like any failure, it ends the command without reading the list again.
    void renameThatFailsSaysSo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sourceGoes"); // another program removes x.bmp while the dialog shows
        QTest::addColumn<QString>("box");
        QTest::newRow("onto an existing name")
            << "y.bmp" << false << "Le fichier %1/y.bmp existe déjà : %1/x.bmp n'a pas été renommé.";
        QTest::newRow("source gone meanwhile")
            << "w.bmp" << true << "Ne peut renommer %1/x.bmp en %1/w.bmp : ";
    }

    void renameThatFailsSaysSo()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sourceGoes);
        QFETCH(QString, box);
        Window window({}, {"x.bmp", "y.bmp"});
        TForm2 &form = *window.form;
        select(*form.filtre_rep2, {"x.bmp"}, QStringLiteral("x.bmp"));
        QString question;
        QStringList errorBoxes;
        // The dialog, its overwrite question answered yes, then the error box.
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer(
            [&](QWidget *modal) {
                auto *messageBox = qobject_cast<QMessageBox *>(modal);
                if (!messageBox) {
                    if (sourceGoes)
                        QFile::remove(window.file(2, QStringLiteral("x.bmp")));
                    typeAndSave(modal, typed);
                    return;
                }
                for (QAbstractButton *button : messageBox->buttons()) {
                    const QString text = button->text().remove(QLatin1Char('&'));
                    if (text == QLatin1String("Oui")) {
                        question = messageBox->text();
                        button->click();
                        return;
                    }
                }
                errorBoxes << messageBox->text();
                messageBox->button(QMessageBox::Ok)->click();
            },
            sourceGoes ? 2 : 3));
        form.Renomer2Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer->answered(), sourceGoes ? 2 : 3);
        QCOMPARE(question.isEmpty(), sourceGoes);
        QVERIFY2(sourceGoes || question.contains(QStringLiteral("y.bmp")), qPrintable(question));
        QCOMPARE(errorBoxes.size(), 1);
        QVERIFY2(errorBoxes.first().startsWith(box.arg(window.drives.b)), qPrintable(errorBoxes.first()));
        QVERIFY2(errorBoxes.first().size() > box.arg(window.drives.b).size() || !sourceGoes,
            "the system's reason is missing");
        if (!sourceGoes)
            QCOMPARE(contents(window.file(2, QStringLiteral("x.bmp"))), QByteArray("B:x.bmp"));
        QCOMPARE(contents(window.file(2, QStringLiteral("y.bmp"))), QByteArray("B:y.bmp"));
        QVERIFY(!QFile::exists(window.file(2, QStringLiteral("w.bmp"))));
        QCOMPARE(items(*form.filtre_rep2), (QStringList {"x.bmp", "y.bmp"}));
    }

    // The name confirmed in the dialog is the new name, whatever it holds; a name proposed and
    // confirmed unchanged leaves the file as it was. (The dialog once read a double quote as the
    // start of a list of quoted names: it's "q".jpg confirmed unchanged became q.jpg.)
    void renameTakesTheConfirmedNameAsItStands_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed"); // empty: the proposed name confirmed untouched
        QTest::addColumn<QString>("renamed");
        QTest::newRow("double quote") << "a.jpg"
                                      << "q\"x.jpg"
                                      << "q\"x.jpg";
        QTest::newRow("quoted part") << "a.jpg"
                                     << "it's \"q\".jpg"
                                     << "it's \"q\".jpg";
        // A name typed without an extension receives the source file's: "q" with its quotes
        // becomes "q".jpg. The quotes remain part of the name.
        QTest::newRow("quotes, no extension typed") << "a.jpg"
                                                    << "\"q\""
                                                    << "\"q\".jpg";
        QTest::newRow("backslash") << "a.jpg"
                                   << "back\\slash.jpg"
                                   << "back\\slash.jpg";
        QTest::newRow("leading dash") << "a.jpg"
                                      << "-x.jpg"
                                      << "-x.jpg";
        QTest::newRow("blanks") << "a.jpg"
                                << " two  blanks .jpg"
                                << " two  blanks .jpg";
        QTest::newRow("quotes, confirmed unchanged") << "it's \"q\".jpg"
                                                     << ""
                                                     << "it's \"q\".jpg";
        QTest::newRow("line break, confirmed unchanged") << "new\nline.jpg"
                                                         << ""
                                                         << "new\nline.jpg";
    }

    void renameTakesTheConfirmedNameAsItStands()
    {
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(QString, renamed);
        // The names a list of quoted names makes of these exist, and stay as they are.
        const QStringList decoys {"x.jpg", "q.jpg"};
        Window window(QStringList {source} + decoys, {});
        TForm2 &form = *window.form;
        QVERIFY(items(*form.filtre_rep).contains(source));
        select(*form.filtre_rep, {source}, source);
        // An empty typed column does not mean an empty name; it means that the dialog's proposal
        // is accepted as it stands.
        const bool unchanged = typed.isEmpty();
        QStringList questions;
        // Confirmed unchanged, the name exists: the dialog asks, and is told yes.
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer(
            [&](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    questions << box->text();
                    box->button(QMessageBox::Yes)->click();
                } else if (unchanged) {
                    SaveDialogAnswer::saveAsProposed(modal);
                } else {
                    typeAndSave(modal, typed);
                }
            },
            2)); // room for a question about another file, which must not come
        form.renomer1Click();
        QVERIFY(JobWait::ended(form));
        // Typing a new name needs only the dialog. Confirming the old one brings the dialog and
        // then the question whether to replace the existing file, so two modal windows are
        // answered.
        QCOMPARE(answer->answered(), unchanged ? 2 : 1);
        QCOMPARE(questions.size(), unchanged ? 1 : 0);
        if (unchanged)
            QVERIFY2(questions.constFirst().contains(source), qPrintable(questions.constFirst()));
        // The renamed file takes the place of the source, and the list is sorted to match the
        // order of the folder listing. For the first row that gives q"x.jpg, q.jpg, x.jpg, since
        // the quote sorts before the dot.
        QStringList expected = QStringList {renamed} + decoys;
        expected.sort();
        QCOMPARE(filesIn(window.drives.a), expected);
        // The content still carries the source's name, which proves that this is the original file
        // under its new name and not one of the decoys.
        QCOMPARE(contents(window.file(1, renamed)), "A:" + source.toUtf8());
        for (const QString &decoy : decoys)
            QCOMPARE(contents(window.file(1, decoy)), "A:" + decoy.toUtf8());
    }

    // The dialog's filter comes from the current row, and only if that row is selected. With b.Bmp
    // current and selected it is ".Bmp|*.Bmp", shown by the dialog with both cases of each letter;
    // with c.gif current but not selected it falls back to all files and no extension.
    void renameUsesTheCurrentFilesExtension_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shownFilter");
        QTest::addColumn<QString>("defaultExt");
        QTest::newRow("current file selected") << "b.Bmp"
                                               << ".Bmp|*.Bmp"
                                               << ".Bmp (*.[bB][mM][pP])"
                                               << ".Bmp";
        QTest::newRow("current file not selected") << "c.gif"
                                                   << "|*"
                                                   << "(*)"
                                                   << "";
    }

    // Two files are selected, so the dialog opens twice. Both times it has the filter of the
    // current file, even when the file being renamed is a.jpg and the filter is for .Bmp.
    void renameUsesTheCurrentFilesExtension()
    {
        QFETCH(QString, current);
        QFETCH(QString, filter);
        QFETCH(QString, shownFilter);
        QFETCH(QString, defaultExt);
        Window window({"a.jpg", "b.Bmp", "c.gif"}, {});
        TForm2 &form = *window.form;
        select(*form.filtre_rep, {"a.jpg", "b.Bmp"}, current);
        QStringList proposed, filters, suffixes, folders;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer(
            [&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                QVERIFY(dialog);
                proposed << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                filters << dialog->nameFilters().join(QLatin1Char(';'));
                suffixes << dialog->defaultSuffix();
                folders << dialog->directory().absolutePath();
                // Rejecting the dialog leaves the file alone but does not end the run, so the
                // second file is still offered. Nothing is renamed, and the folder must look as it
                // did at the start.
                dialog->reject();
            },
            2));
        form.renomer1Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer->answered(), 2);
        QCOMPARE(proposed, (QStringList {"a.jpg", "b.Bmp"}));
        QCOMPARE(filters, (QStringList {shownFilter, shownFilter}));
        // The component stores the extension with its dot, while QFileDialog reports its default
        // suffix without one: ".Bmp" becomes "Bmp".
        const QString suffix = defaultExt.mid(1);
        QCOMPARE(suffixes, (QStringList {suffix, suffix}));
        QCOMPARE(folders, (QStringList {window.drives.a, window.drives.a}));
        // The dialog keeps what Rename set for its next user.
        QCOMPARE(form.SavePictureDialog1->Filter, filter);
        QCOMPARE(form.SavePictureDialog1->DefaultExt, defaultExt);
        QCOMPARE(filesIn(window.drives.a), (QStringList {"a.jpg", "b.Bmp", "c.gif"}));
    }

    void longWorkShowsProgressAndAnnulerStopsAfterTheCurrentFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bytes");
        // Large enough that the copies take a while.
        QTest::newRow("copy") << QStringLiteral("copy") << 60 << (2 << 20);
        // A move within one volume is a rename, over before the window could paint: this one goes
        // to another disk, where each file's bytes are copied and its source then removed.
        QTest::newRow("move to another disk") << QStringLiteral("move") << 60 << (2 << 20);
        // A delete takes no time per byte: many files keep it going.
        QTest::newRow("delete") << QStringLiteral("delete") << 20000 << 16;
    }

    void longWorkShowsProgressAndAnnulerStopsAfterTheCurrentFile()
    {
        QFETCH(QString, command);
        QFETCH(int, count);
        QFETCH(int, bytes);
        TwoDrives drives;
        // Pane 2's folder: drive B, or for the move a folder on the RAM disk of shared memory.
        QTemporaryDir otherDisk(QStringLiteral("/dev/shm/brindlewick-move-XXXXXX"));
        const bool copy = command == QLatin1String("copy");
        const bool move = command == QLatin1String("move");
        if (move) {
            QVERIFY(otherDisk.isValid());
            QVERIFY(QStorageInfo(otherDisk.path()).device() != QStorageInfo(drives.a).device());
        }
        const QString folderB = move ? otherDisk.path() : drives.b;
        QStringList names;
        QHash<QString, QByteArray> data;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            // Each file with bytes of its own.
            QByteArray fileBytes(bytes, char('a' + i % 26));
            fileBytes.replace(0, name.size(), name.toLatin1());
            drives.dir.makeFile(QStringLiteral("A/") + name, fileBytes);
            names << name;
            data.insert(name, fileBytes);
        }
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.a);
        form.repert_list2->setDirectory(folderB);
        form.Warning->setChecked(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A folder of many files is read beside the window: the user selects once it is listed.
        QVERIFY(ListReads::waitForRead(*form.filtre_rep));
        form.filtre_rep->selectAll();
        // Files that appear now show only in lists read again.
        drives.dir.makeFile(QStringLiteral("A/late.jpg"));
        QVERIFY(QFile(folderB + QStringLiteral("/late.jpg")).open(QIODevice::WriteOnly));

        // The window shows at once here; the user presses "Annuler" once it has painted.
        form.jobs().setShowDelayMs(0);
        ProgressWatcher watcher;
        // The Delete key deletes on its press; its release comes while the job runs and must not
        // delete what the user kept.
        if (command == QLatin1String("delete"))
            QTest::keyClick(form.filtre_rep, Qt::Key_Delete);
        else
            QTest::keyClick(form.filtre_rep, copy ? Qt::Key_C : Qt::Key_V, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));

        QVERIFY(watcher.shown);
        QVERIFY2(!watcher.countTexts.isEmpty(), "the window never painted while the work went on");
        QVERIFY(watcher.countTexts.first().startsWith(QStringLiteral("Fichier ")));
        QVERIFY(watcher.countTexts.first().endsWith(QStringLiteral(" sur %1").arg(count)));
        QVERIFY(watcher.boxTexts.isEmpty()); // stopping is silent
        QVERIFY(!watcher.window); // and the window has gone

        // The files before the stop are done whole, the rest untouched.
        const QStringList inA = filesIn(drives.a);
        const QStringList inB = filesIn(folderB);
        QStringList done;
        for (const QString &name : std::as_const(names))
            if (copy ? inB.contains(name) : !inA.contains(name))
                done << name;
        QVERIFY2(done.size() < count, qPrintable(QString::number(done.size())));
        QCOMPARE(done, names.mid(0, done.size()));
        for (const QString &name : std::as_const(names)) {
            const bool isDone = done.contains(name);
            if (command != QLatin1String("delete")) {
                QCOMPARE(
                    contents(folderB + QLatin1Char('/') + name), isDone ? data.value(name) : "<missing>");
            }
            if (!copy && isDone)
                continue;
            QCOMPARE(contents(drives.a + QLatin1Char('/') + name), data.value(name));
        }
        // Nothing else in either folder: no half-written or temporary file.
        QCOMPARE(inB.size(), 1 + (command == QLatin1String("delete") ? 0 : done.size()));
        QCOMPARE(inA.size(), 1 + count - (copy ? 0 : done.size()));
        // The lists the command reads at its end show what the folders now hold, as after a
        // command that went through: the files that went and the files that came meanwhile.
        QVERIFY(ListReads::waitForRead(*form.filtre_rep));
        QVERIFY(ListReads::waitForRead(*form.filtre_rep2));
        if (command != QLatin1String("delete"))
            QCOMPARE(items(*form.filtre_rep2), inB);
        if (command != QLatin1String("copy"))
            QCOMPARE(items(*form.filtre_rep), inA);
    }

    // The delay before the progress window is left at its default here, unlike in the test above,
    // and two tiny files are copied before it runs out. The watcher would have noted even a brief
    // appearance.
    void shortWorkShowsNoProgress()
    {
        Window window({"a.bmp", "b.bmp"}, {});
        TForm2 &form = *window.form;
        select(*form.filtre_rep, {"a.bmp", "b.bmp"}, QStringLiteral("a.bmp"));
        ProgressWatcher watcher;
        form.Copier1Click();
        QVERIFY(JobWait::ended(form));
        QVERIFY(!watcher.shown);
        QCOMPARE(filesIn(window.drives.b), (QStringList {"a.bmp", "b.bmp"}));
    }

    void namesThatFoldToOneOnACard_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("names");
        // fusefat's defaults number each spelling of a name apart; with use_ino they share one
        // inode, as on the kernel's vfat.
        static const char *const mounts[][2] = {{"fusefat default", ""}, {"use_ino", "use_ino"}};
        for (const auto &[variant, options] : mounts) {
            QTest::addRow("copy, %s", variant) << QString::fromLatin1(options) << QStringLiteral("copy")
                                               << QStringList {"IMG_1.jpg", "img_1.jpg"};
            QTest::addRow("move, %s", variant) << QString::fromLatin1(options) << QStringLiteral("move")
                                               << QStringList {"Photo.jpg", "photo.jpg"};
        }
    }

    // The card takes the second name for the file the command has just put there: writing it
    // would destroy the first photo. The command stops there with the error box naming both,
    // and every photo's bytes are still somewhere.
    void namesThatFoldToOneOnACard()
    {
        QFETCH(QString, options);
        QFETCH(QString, command);
        QFETCH(QStringList, names);
        if (!PrivateMountRun::inside() && !FatVolume::fuseAvailable())
            QSKIP("/dev/fuse cannot be opened here: no FUSE mount for this user");
        if (!PrivateMountRun::runsHere())
            return;
        CardPanes panes;
        const QStringList onDisk = names + QStringList {"zebra.jpg"};
        CardPanes::Files files;
        for (const QString &name : onDisk)
            files.append(std::pair(name, QByteArray("bytes of ") + name.toUtf8()));
        if (!panes.open(options, files))
            return;
        TForm2 &form = *panes.form;
        form.filtre_rep->selectAll();
        // The list's own order decides which of the two goes first.
        const QStringList order = items(*form.filtre_rep);
        QCOMPARE(order.size(), 3);
        const QString first = order.at(0), second = order.at(1);
        QCOMPARE(order.at(2), QStringLiteral("zebra.jpg"));

        const bool copy = command == QLatin1String("copy");
        const QStringList boxes = JobWait::errorBoxesOf(form,
            [&] { QTest::keyClick(form.filtre_rep, copy ? Qt::Key_C : Qt::Key_V, Qt::ControlModifier); });
        QCOMPARE(boxes,
            QStringList {
                QStringLiteral("Cannot %1 file %2 to %3: the volume ignores the case of names, and that "
                               "name is %4, which this %1 has just written from %5.")
                    .arg(command, panes.onDisk(second), panes.onCard(second), panes.onCard(first),
                        panes.onDisk(first))});

        // The first photo is on the card, the second one where it was; nothing after it was touched.
        QCOMPARE(filesIn(panes.card->root()), QStringList {first});
        QCOMPARE(contents(panes.onCard(first)), "bytes of " + first.toUtf8());
        QStringList left = order;
        if (!copy)
            left.removeOne(first);
        left.sort();
        QCOMPARE(filesIn(panes.disk), left);
        for (const QString &name : std::as_const(left))
            QCOMPARE(contents(panes.onDisk(name)), "bytes of " + name.toUtf8());
        // After a failure no list is read again.
        QCOMPARE(items(*form.filtre_rep2), QStringList());
        QCOMPARE(items(*form.filtre_rep), order);
    }

    void neverWritesThroughALinkToAFileItHasJustWritten_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("copy") << QStringLiteral("copy");
        QTest::newRow("move") << QStringLiteral("move");
    }

    // Pane 2's b.jpg is a link to a.jpg: once the command has put a.jpg there, writing b.jpg
    // would follow the link and replace the file just written (after a move, the only one left).
    void neverWritesThroughALinkToAFileItHasJustWritten()
    {
        QFETCH(QString, command);
        Window window({"a.jpg", "b.jpg"}, {});
        TForm2 &form = *window.form;
        const QString link = window.file(2, QStringLiteral("b.jpg"));
        QVERIFY(QFile::link(QStringLiteral("a.jpg"), link));
        select(*form.filtre_rep, {"a.jpg", "b.jpg"}, QStringLiteral("a.jpg"));
        QCOMPARE(JobWait::errorBoxesOf(form, [&] { runCommand(form, 1, command); }),
            QStringList {
                QStringLiteral("Cannot %1 file %2 to %3: that name leads to %4, which this %1 has just "
                               "written from %5.")
                    .arg(command, window.file(1, QStringLiteral("b.jpg")), link,
                        window.file(2, QStringLiteral("a.jpg")), window.file(1, QStringLiteral("a.jpg")))});
        QCOMPARE(contents(window.file(2, QStringLiteral("a.jpg"))), QByteArray("A:a.jpg"));
        QCOMPARE(contents(window.file(1, QStringLiteral("b.jpg"))), QByteArray("A:b.jpg"));
        QVERIFY(isSymbolicLink(link));
        const QStringList left
            = command == QLatin1String("copy") ? QStringList {"a.jpg", "b.jpg"} : QStringList {"b.jpg"};
        QCOMPARE(filesIn(window.drives.a), left);
    }

    // Root's rights override file permissions, so under root the read-only tests do not meet the
    // refusal they are about. Without root they have already run properly in this process, and
    // there is nothing to repeat.
    void permissionCasesAsNonRoot()
    {
        if (!NobodyRun::isRoot())
            QSKIP("already running without root's rights");
        // The tests are given by name as plain strings, which the compiler does not check.
        // Renaming either slot means changing it here as well.
        NobodyRun::verifyAsNobody({QStringLiteral("readOnlyFileStaysAndNothingIsSaid"),
            QStringLiteral("moveOfReadOnlyFileOntoAnExistingName")});
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class definition.
BRINDLEWICK_TEST_MAIN(TestSelectionCommands)
#include "tst_selectioncommands.moc"
