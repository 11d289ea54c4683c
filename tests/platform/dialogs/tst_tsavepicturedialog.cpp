#include "platform/dialogs/PictureFilter.h"
#include "platform/dialogs/PicturePreview.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSettings>
#include <memory>

namespace {

using SaveDialogAnswer::typeAndSave;

// Six description and pattern pairs split by '|'. Tests rely on their order: counted from 1 as
// FilterIndex does, Bitmaps is 3 and *.emf is 5.
const QString designFilter = QStringLiteral(
    "Tout (*.gif;*.bmp;*.ico;*.emf;*.wmf)|*.gif;*.bmp;*.ico;*.emf;*.wmf|GIF Image (*.gif)|*.gif|Bitmaps "
    "(*.bmp)|*.bmp|Icônes (*.ico)|*.ico|MétaFichiers améliorés (*.emf)|*.emf|MetaFichiers (*.wmf)|*.wmf");

// Gives null for a window that is not a file dialog, such as the overwrite question. Callers use
// the result unchecked, so a callback that can meet both windows must test for QMessageBox first.
QFileDialog *asFileDialog(QWidget *modal)
{
    return qobject_cast<QFileDialog *>(modal);
}

// The '&' that marks a shortcut letter is dropped and the texts are sorted, so the result, for
// example "Non,Oui", does not depend on the order in which the box lists its buttons.
QString buttonTexts(QMessageBox *box)
{
    QStringList texts;
    const auto all = box->buttons();
    for (QAbstractButton *button : all)
        texts << button->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts.join(QLatin1Char(','));
}

} // namespace

class TestTSavePictureDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filterConversion_data()
    {
        QTest::addColumn<QString>("hostFilter");
        QTest::addColumn<QStringList>("nameFilters");
        // Each letter becomes a two-case class, lower case first, so *.BMP turns into
        // *.[bB][mM][pP] and the pattern itself matches either case. The description keeps its own
        // brackets and the pattern follows in a second pair.
        QTest::newRow("one pair") << "Fichiers image (*.bmp)|*.BMP"
                                  << QStringList {"Fichiers image (*.bmp) (*.[bB][mM][pP])"};
        QTest::newRow("rename filter") << ".JPG|*.JPG" << QStringList {".JPG (*.[jJ][pP][gG])"};
        // With no description the separating blank still stands, and a pattern without letters
        // passes through unchanged.
        QTest::newRow("no extension") << "|*" << QStringList {" (*)"};
        // The semicolon between patterns becomes a blank, the separator Qt expects inside the
        // brackets.
        QTest::newRow("several patterns")
            << "Tout|*.gif;*.bmp" << QStringList {"Tout (*.[gG][iI][fF] *.[bB][mM][pP])"};
        QTest::newRow("two pairs") << "A|*.a|B|*.b" << QStringList {"A (*.[aA])", "B (*.[bB])"};
        // Three parts make one whole pair and a description with no pattern; the incomplete pair
        // is dropped rather than shown as a filter that matches nothing.
        QTest::newRow("pair cut short") << "A|*.a|B" << QStringList {"A (*.[aA])"};
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("digits stay") << "JPEG 2000|*.jp2" << QStringList {"JPEG 2000 (*.[jJ][pP]2)"};
    }

    void filterConversion()
    {
        QFETCH(QString, hostFilter);
        QFETCH(QStringList, nameFilters);
        QCOMPARE(PictureFilter::toNameFilters(hostFilter), nameFilters);
    }

    // The type list must show the host's descriptions alone, without the case-class patterns that
    // the conversion adds behind them. FilterIndex counts from 1 while combo items count from 0,
    // so index 3 preselects item 2, Bitmaps, and item 3 is Icônes.
    void designFilterShowsItsDescriptions()
    {
        TestDir dir;
        TSavePictureDialog save;
        save.Filter = designFilter;
        save.FilterIndex = 3;
        save.InitialDir = dir.path();
        QStringList shown;
        QString selected;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            // fileTypeCombo, like fileNameEdit and listView further down, is the object name of a
            // child in Qt's own widget dialog. A native platform dialog has no such children to
            // find.
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            // A missing combo leaves the list empty, so the size comparison after Execute fails
            // instead of the callback crashing on a null pointer.
            for (int i = 0; combo && i < combo->count(); ++i)
                shown << combo->itemText(i);
            selected = combo ? combo->currentText() : QString();
            asFileDialog(modal)->reject();
        }));
        QVERIFY(!save.Execute());
        // Cancelling leaves the index as it was set.
        QCOMPARE(save.FilterIndex, 3);
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.first(), QStringLiteral("Tout (*.gif;*.bmp;*.ico;*.emf;*.wmf)"));
        QCOMPARE(shown.at(3), QStringLiteral("Icônes (*.ico)"));
        QCOMPARE(selected, QStringLiteral("Bitmaps (*.bmp)"));
    }

    // A.JPG exists and is proposed, but the user types B.JPG, which does not exist, so no
    // overwrite question comes up. On success FileName changes from a bare name to the full path.
    void typedNameIsConfirmed()
    {
        TestDir dir;
        dir.makeImage(QStringLiteral("A.JPG"), TestDir::pattern(8, 8));
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        save.Filter = QStringLiteral(".JPG|*.JPG");
        save.DefaultExt = QStringLiteral(".JPG");
        save.FileName = QStringLiteral("A.JPG");
        QString proposed;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            proposed = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            typeAndSave(asFileDialog(modal), QStringLiteral("B.JPG"));
        }));
        QVERIFY(save.Execute());
        QCOMPARE(proposed, QStringLiteral("A.JPG"));
        QCOMPARE(save.FileName, dir.path(QStringLiteral("B.JPG")));
        QCOMPARE(save.FilterIndex, 1);
        // The properties stay for the next user of the dialog.
        QCOMPARE(save.DefaultExt, QStringLiteral(".JPG"));
    }

    // Any character but the slash may stand in a file name: the name in the box is the name
    // returned, typed or confirmed as proposed, and the question before a replace is about it.
    // Qt's own reading takes a double quote for the start of a list of quoted names, and then
    // asks about, and returns, another file: "x.JPG" for q"x.JPG.
    void nameIsTakenAsItStands_data()
    {
        // A row with typed set enters the name in the box; otherwise the name is preset through
        // FileName and confirmed. With exists set, a file called result is made beforehand, so an
        // overwrite question is due.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("defaultExt");
        QTest::newRow("double quote") << "q\"x.JPG" << true << false << "q\"x.JPG"
                                      << "JPG";
        QTest::newRow("quoted part") << "it's \"q\".jpg" << true << false << "it's \"q\".jpg"
                                     << "JPG";
        // The quotes belong to the name. It has no extension, so .JPG goes after the closing
        // quote.
        QTest::newRow("quotes, default extension") << "\"x\"" << true << false << "\"x\".JPG"
                                                   << "JPG";
        QTest::newRow("quotes, existing file") << "q\"x.JPG" << true << true << "q\"x.JPG"
                                               << "JPG";
        QTest::newRow("quotes, proposed") << "it's \"q\".jpg" << false << true << "it's \"q\".jpg"
                                          << "JPG";
        // A backslash is an ordinary character here, not a folder separator, also at the start of
        // a name.
        QTest::newRow("backslash") << "back\\slash.jpg" << true << false << "back\\slash.jpg"
                                   << "JPG";
        QTest::newRow("leading backslash") << "\\x.jpg" << true << false << "\\x.jpg"
                                           << "JPG";
        QTest::newRow("leading dash") << "-x.jpg" << true << false << "-x.jpg"
                                      << "JPG";
        // Leading, doubled and trailing blanks must all survive; trimming any of them would name a
        // different file.
        QTest::newRow("blanks") << "  two  blanks .jpg " << true << false << "  two  blanks .jpg "
                                << "JPG";
        // The tilde is not expanded to a home folder, and having no extension the name still gets
        // the default one.
        QTest::newRow("tilde") << "~x" << true << false << "~x.JPG"
                               << "JPG";
        QTest::newRow("line break, proposed") << "new\nline.jpg" << false << false << "new\nline.jpg"
                                              << "JPG";
        QTest::newRow("quote at the end") << "q\"" << true << false << "q\".JPG"
                                          << "JPG";
        // Qt's reading finds no name in q" and disables Save.
        QTest::newRow("quote at the end, no default extension") << "q\"" << true << false << "q\""
                                                                << "";
    }

    void nameIsTakenAsItStands()
    {
        QFETCH(QString, name);
        QFETCH(bool, typed);
        QFETCH(bool, exists);
        QFETCH(QString, result);
        QFETCH(QString, defaultExt);
        TestDir dir;
        // The names Qt's reading makes of the quoted ones exist, so that it would ask about them.
        const QStringList decoys {"x.JPG", "q.jpg", "q.JPG", "x"};
        for (const QString &decoy : decoys)
            dir.makeFile(decoy, "decoy");
        // The file is made under result, not name, because the question concerns the name after
        // the default extension has been added.
        if (exists)
            dir.makeFile(result, "old");
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        save.DefaultExt = defaultExt;
        // Typed rows start with no proposal, so the name can only come from the typing.
        save.FileName = typed ? QString() : name;
        QStringList questions;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer(
            [&](QWidget *modal) {
                // The same callback serves both windows: the file dialog comes first, and a
                // message box follows if the chosen file exists.
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    questions << box->text();
                    // Yes is clicked whatever the box asks, so a question about a decoy is
                    // recorded and fails the checks below instead of holding up the run.
                    box->button(QMessageBox::Yes)->click();
                } else if (typed) {
                    typeAndSave(asFileDialog(modal), name);
                } else {
                    SaveDialogAnswer::saveAsProposed(modal);
                }
            },
            2)); // room for a question about another file, which must not come
        QVERIFY(save.Execute());
        // An existing file means two windows, the dialog and one question; a new name means the
        // dialog alone.
        QCOMPARE(answer->answered(), exists ? 2 : 1);
        QCOMPARE(save.FileName, dir.path(result));
        QCOMPARE(questions.size(), exists ? 1 : 0);
        if (exists)
            QVERIFY2(questions.constFirst().contains(result), qPrintable(questions.constFirst()));
        // The dialog only chooses the name: every file is as it was.
        for (const QString &decoy : decoys)
            QCOMPARE(TestFiles::contents(dir.path(decoy)), QByteArray("decoy"));
    }

    void chosenFilterIsKept()
    {
        TestDir dir;
        TSavePictureDialog save;
        save.Filter = designFilter;
        save.FilterIndex = 1;
        save.InitialDir = dir.path();
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            auto *dialog = asFileDialog(modal);
            // The filter text is taken from the dialog's own list, since selectNameFilter needs
            // the converted form. Position 4 counted from 0 is the fifth pair, which Execute must
            // report as FilterIndex 5. Starting from 1 makes the change visible.
            dialog->selectNameFilter(dialog->nameFilters().at(4));
            typeAndSave(dialog, QStringLiteral("drawing.emf"));
        }));
        QVERIFY(save.Execute());
        QCOMPARE(save.FilterIndex, 5);
        QCOMPARE(save.FileName, dir.path(QStringLiteral("drawing.emf")));
    }

    void cancelKeepsTheFileName()
    {
        TestDir dir;
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        save.FileName = QStringLiteral("A.BMP");
        std::unique_ptr<ModalAnswerer> answer(
            new ModalAnswerer([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); }));
        QVERIFY(!save.Execute());
        QCOMPARE(answer->answered(), 1);
        // The name stays the bare "A.BMP" that was set; only an accepted dialog replaces it with a
        // full path.
        QCOMPARE(save.FileName, QStringLiteral("A.BMP"));
    }

    void defaultExtensionIsAppended_data()
    {
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // The default extension may be given with or without its dot. Either way exactly one dot
        // is added: ".JPG" gives photo.JPG and "bmp" gives photo.bmp.
        QTest::newRow("with dot") << ".JPG"
                                  << "photo"
                                  << "photo.JPG";
        QTest::newRow("without dot") << "bmp"
                                     << "photo"
                                     << "photo.bmp";
        // An extension the user typed wins; the default neither replaces it nor is added after it.
        QTest::newRow("typed extension kept") << ".JPG"
                                              << "photo.png"
                                              << "photo.png";
        QTest::newRow("no default") << ""
                                    << "photo"
                                    << "photo";
    }

    void defaultExtensionIsAppended()
    {
        QFETCH(QString, defaultExt);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        TestDir dir;
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        save.DefaultExt = defaultExt;
        std::unique_ptr<ModalAnswerer> answer(
            new ModalAnswerer([&](QWidget *modal) { typeAndSave(asFileDialog(modal), typed); }));
        QVERIFY(save.Execute());
        QCOMPARE(save.FileName, dir.path(result));
    }

    void overwriteIsAsked_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Oui") << "Oui" << true;
        QTest::newRow("Non") << "Non" << false;
    }

    // Only "B" is typed. The default extension makes it B.JPG before the check for an existing
    // file, so the question must name B.JPG. "Oui" ends the run after two windows; "Non" goes back
    // to the file dialog, which is the third.
    void overwriteIsAsked()
    {
        QFETCH(QString, answer);
        QFETCH(bool, confirmed);
        TestDir dir;
        const QString existing = dir.makeFile(QStringLiteral("B.JPG"), "old");
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        save.DefaultExt = QStringLiteral("JPG");
        QString question;
        QString buttons;
        // The dialog, then its question; after "Non" the dialog is still open and is cancelled.
        std::unique_ptr<ModalAnswerer> answerer(new ModalAnswerer(
            [&](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    question = box->text();
                    buttons = buttonTexts(box);
                    // The button is found by its visible text, so the French label itself is under
                    // test, not just the role behind it.
                    const auto all = box->buttons();
                    for (QAbstractButton *button : all)
                        if (button->text().remove(QLatin1Char('&')) == answer)
                            button->click();
                } else if (question.isEmpty()) {
                    // The recorded question doubles as the state of the run: while it is empty,
                    // this is the dialog's first turn.
                    typeAndSave(asFileDialog(modal), QStringLiteral("B"));
                } else {
                    // A question has already been asked, so the dialog is back after "Non" and
                    // must be rejected for Execute to return false.
                    asFileDialog(modal)->reject();
                }
            },
            confirmed ? 2 : 3));
        QCOMPARE(save.Execute(), confirmed);
        QVERIFY2(question.contains(QStringLiteral("B.JPG")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("existe déjà")), qPrintable(question));
        QCOMPARE(buttons, QStringLiteral("Non,Oui"));
        if (confirmed)
            QCOMPARE(save.FileName, existing);
        // The dialog only chooses the name: the file is as it was.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }

    void noReadOnlyBoxAndAPreviewPanel()
    {
        TestDir dir;
        const QString picture = dir.makeImage(QStringLiteral("shown.bmp"), TestDir::pattern(320, 200));
        // Named like a bitmap but not readable as one, so the preview has to judge by content and
        // not by extension.
        dir.makeFile(QStringLiteral("notes.bmp"), "not a picture");
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        bool hadPicture = false;
        bool hadNoPicture = true;
        QString sizeText;
        // Starting at -1 keeps the comparison with 0 from passing when the callback never got as
        // far as counting.
        int checkBoxes = -1;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            auto *dialog = asFileDialog(modal);
            auto *preview = dialog->findChild<PicturePreview *>();
            // A failing QVERIFY in here leaves only the callback, not the test function, which is
            // why results are copied out and compared after Execute.
            QVERIFY(preview);
            QVERIFY(preview->isVisible());
            checkBoxes = int(dialog->findChildren<QCheckBox *>().size());
            // Sending the dialog's signal by hand tests the panel without waiting for the folder
            // to be listed. The preview must react at once, as its state is read on the next line.
            Q_EMIT dialog->currentChanged(picture);
            hadPicture = preview->hasPicture();
            sizeText = preview->sizeText();
            // This comes after the readable picture on purpose: the panel must drop what it was
            // showing, not merely stay empty.
            Q_EMIT dialog->currentChanged(dir.path(QStringLiteral("notes.bmp")));
            hadNoPicture = !preview->hasPicture();
            dialog->reject();
        }));
        QVERIFY(!save.Execute());
        QCOMPARE(checkBoxes, 0);
        QVERIFY(hadPicture);
        QCOMPARE(sizeText, QStringLiteral("(320x200)"));
        QVERIFY(hadNoPicture);
    }

    // Covers the real route from a mouse click in the list to the preview, where the test above
    // sends the signal itself.
    void previewFollowsTheListSelection()
    {
        TestDir dir;
        dir.makeImage(QStringLiteral("a.bmp"), TestDir::pattern(64, 48));
        TSavePictureDialog save;
        save.InitialDir = dir.path();
        save.Filter = QStringLiteral("Bitmaps|*.BMP");
        bool shown = false;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            auto *dialog = asFileDialog(modal);
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(list);
            // The folder is read in the background; the user clicks the file once it is listed.
            QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
            // Rows are counted below the list's root index, the folder being shown, because the
            // model's own top level is not that folder.
            const QModelIndex file = list->model()->index(0, 0, list->rootIndex());
            // visualRect is in viewport coordinates, so the click goes to the viewport and not to
            // the list widget around it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(file).center());
            auto *preview = dialog->findChild<PicturePreview *>();
            // The wait keeps events running until the selection has reached the preview; reading
            // the size straight after the click could come too early.
            QTRY_VERIFY(preview->hasPicture());
            shown = preview->sizeText() == QStringLiteral("(64x48)");
            dialog->reject();
        }));
        QVERIFY(!save.Execute());
        QVERIFY(shown);
    }

    // One dialog serves every use, so that Qt's saving of its own settings, which waits for the
    // disk, comes once as the program ends and never while a command runs; each use still starts
    // as a new dialog would.
    void dialogIsKeptBetweenUsesAndStartsAfresh()
    {
        TestDir dir;
        const QString picture = dir.makeImage(QStringLiteral("shown.bmp"), TestDir::pattern(32, 24));
        const QString qtSettings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QFile::remove(qtSettings);
        auto save = std::make_unique<TSavePictureDialog>();
        save->InitialDir = dir.path();
        save->Filter = QStringLiteral("Bitmaps|*.BMP");
        save->FileName = QStringLiteral("first.bmp");
        QList<QFileDialog *> dialogs;
        QStringList proposed, filters;
        QList<bool> previewedAtStart;
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer(
            [&](QWidget *modal) {
                auto *dialog = asFileDialog(modal);
                dialogs << dialog;
                proposed << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                filters << dialog->nameFilters().join(QLatin1Char(';'));
                previewedAtStart << dialog->findChild<PicturePreview *>()->hasPicture();
                if (dialogs.size() == 1) {
                    Q_EMIT dialog->currentChanged(picture);
                    typeAndSave(dialog, QStringLiteral("chosen.bmp"));
                } else {
                    dialog->reject();
                }
            },
            2));
        QVERIFY(save->Execute());
        QCOMPARE(save->FileName, dir.path(QStringLiteral("chosen.bmp")));
        save->Filter = QStringLiteral("Fichiers image (*.jpg)|*.JPG");
        save->FileName = dir.path(QStringLiteral("second.JPG"));
        // Cancelled: the name confirmed the first time is not confirmed again.
        QVERIFY(!save->Execute());
        QCOMPARE(answer->answered(), 2);
        QCOMPARE(dialogs.at(0), dialogs.at(1));
        QCOMPARE(proposed, (QStringList {"first.bmp", "second.JPG"}));
        QCOMPARE(
            filters, (QStringList {"Bitmaps (*.[bB][mM][pP])", "Fichiers image (*.jpg) (*.[jJ][pP][gG])"}));
        QCOMPARE(previewedAtStart, (QList<bool> {false, false}));
        QCOMPARE(save->FileName, dir.path(QStringLiteral("second.JPG")));
        QVERIFY2(!QFileInfo::exists(qtSettings), "Qt's dialog saved its settings while the program ran");
        save.reset();
        QVERIFY(QFileInfo::exists(qtSettings));
    }
};

BRINDLEWICK_TEST_MAIN(TestTSavePictureDialog)
#include "tst_tsavepicturedialog.moc"
