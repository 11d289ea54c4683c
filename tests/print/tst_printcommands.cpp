// The main window's print commands: the preview opened for each pane with its
// own step order, the shortcut that does nothing without a selected current file,
// a machine without printers, "Print Form" read back from the PDF printer, and
// the printer setup.

#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TScrollBox.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/sysutils/Exceptions.h"
#include "print/PrintCommands.h"
#include "tests/print/support/PrintFixture.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestMain.h"
#include "tools/EnlargedView.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QtTest>

namespace {

// Pane `pane` on drive A holding `name`, a 200 x 100 black picture, as its current selected file.
void selectPicture(PrintFixture &fixture, int pane, const QString &name, bool selected = true)
{
    fixture.drives.dir.makeImage(QStringLiteral("A/") + name, PrintFixture::solid(200, 100));
    TForm2 &form = *fixture.form;
    (pane == 1 ? form.repert_list : form.repert_list2)->setDirectory(fixture.drives.a);
    TFileListBox &list = pane == 1 ? *form.filtre_rep : *form.filtre_rep2;
    list.update();
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i) == name) {
            list.setItemIndex(i);
            list.setSelected(i, selected);
        }
    }
    TImage &image = pane == 1 ? *form.Image1 : *form.Image2;
    image.picture().loadFromFile(fixture.drives.onA(name));
}

struct Seen {
    bool shown = false;
    bool maximised = false;
    double scale = 0;
    QString label;
    int trackBar = 0;
    QSize page;
};

// Closes the preview once it is shown, noting what it showed.
ModalAnswerer *notePreview(TPreviewForm &preview, Seen &seen)
{
    return new ModalAnswerer([&preview, &seen](QWidget *modal) {
        seen.shown = modal == &preview;
        seen.maximised = preview.windowState().testFlag(Qt::WindowMaximized);
        seen.scale = preview.Scale;
        seen.label = preview.Label1->text();
        seen.trackBar = preview.TrackBar1->value();
        seen.page = preview.Image1->image().size();
        modal->close();
    });
}

// The pane's picture opened in the enlarged view (its list has a selection) and shown at `size`.
void enlarge(TForm2 &form, TImage &image, const QSize &size)
{
    if (!form.enlargedView().inView(image))
        form.Image1DblClick(&image);
    QVERIFY(form.enlargedView().inView(image));
    image.setGeometry(QRect(image.pos(), size));
}

// Whether `actual` lies within a pixel of `expected` on every side: the edges of a picture drawn at
// another resolution may blend with the paper.
bool within1(const QRect &actual, const QRect &expected)
{
    return qAbs(actual.left() - expected.left()) <= 1 && qAbs(actual.top() - expected.top()) <= 1
        && qAbs(actual.right() - expected.right()) <= 1 && qAbs(actual.bottom() - expected.bottom()) <= 1;
}

// The window shown at the size it has on a screen, its whole client area on one A4 page.
bool shownAtScreenSize(TForm2 &form)
{
    form.resize(628, 439);
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// Whether a colour read off a printed page is `expected`, within what the PDF's rendering and a
// JPEG's coding change.
bool printedAs(const QColor &printed, const QColor &expected)
{
    return qAbs(printed.red() - expected.red()) <= 24 && qAbs(printed.green() - expected.green()) <= 24
        && qAbs(printed.blue() - expected.blue()) <= 24;
}

} // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printImageResetsEverything()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        // What an earlier showing left.
        preview.setTrackBarPosition(5);
        preview.Scale = 5;
        fixture.form->Image2->Tag = 1;
        Seen seen;
        std::unique_ptr<ModalAnswerer> answer(notePreview(preview, seen));
        fixture.form->Printimage1Click();
        QVERIFY(seen.shown);
        QVERIFY(seen.maximised);
        QCOMPARE(seen.scale, 1.0);
        QCOMPARE(seen.label, QStringLiteral("1.00"));
        QCOMPARE(seen.trackBar, 1);
        QCOMPARE(seen.page, QSize(160, 200));
        QCOMPARE(fixture.form->Image1->Tag, 1);
        QCOMPARE(fixture.form->Image2->Tag, 0);
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(10, 10, 40, 20));
    }

    void printPictureKeepsTheTrackBar()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        selectPicture(fixture, 2, QStringLiteral("two.bmp"));
        // The last showing ended with the trackbar at 5.
        preview.TrackBar1->setValue(5);
        QCOMPARE(preview.Scale, 5.0);
        Seen seen;
        std::unique_ptr<ModalAnswerer> answer(notePreview(preview, seen));
        fixture.form->Printpicture2Click();
        QVERIFY(seen.shown);
        QVERIFY(seen.maximised);
        QCOMPARE(seen.scale, 1.0);
        QCOMPARE(seen.label, QStringLiteral("1.00"));
        QCOMPARE(seen.trackBar, 5);
        QCOMPARE(fixture.form->Image1->Tag, 0);
        QCOMPARE(fixture.form->Image2->Tag, 1);
    }

    // However the last showing left the page scrolled, the preview opens at its top-left corner.
    void previewOpensAtThePagesTopLeft_data()
    {
        QTest::addColumn<int>("pane");
        QTest::newRow("pane 1") << 1;
        QTest::newRow("pane 2") << 2;
    }

    void previewOpensAtThePagesTopLeft()
    {
        QFETCH(int, pane);
        PrintFixture fixture;
        // An A4 page, larger than the maximised window.
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TPreviewForm &preview = *fixture.preview;
        selectPicture(fixture, pane, QStringLiteral("one.bmp"));
        QList<QPoint> scrolledAt;
        QList<QPoint> pageAt;
        ModalAnswerer answer(
            [&](QWidget *modal) {
                QScrollBar *across = preview.ScrollBox1->horizontalScrollBar();
                QScrollBar *down = preview.ScrollBox1->verticalScrollBar();
                scrolledAt << QPoint(across->value(), down->value());
                pageAt << preview.Image1->mapTo(preview.ScrollBox1->viewport(), QPoint(0, 0));
                QVERIFY(across->maximum() > 0 && down->maximum() > 0);
                // The user looks at the page's bottom-right corner, then closes.
                across->setValue(across->maximum());
                down->setValue(down->maximum());
                modal->close();
            },
            2);
        for (int showing = 0; showing < 2; ++showing) {
            if (pane == 1)
                fixture.form->Printimage1Click();
            else
                fixture.form->Printpicture2Click();
        }
        QCOMPARE(answer.answered(), 2);
        QCOMPARE(scrolledAt, (QList<QPoint> {QPoint(0, 0), QPoint(0, 0)}));
        QCOMPARE(pageAt, (QList<QPoint> {QPoint(20, 20), QPoint(20, 20)}));
    }

    void shortCutOpensThePreview_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<bool>("selected");
        QTest::newRow("pane 1") << 1 << true;
        QTest::newRow("pane 2") << 2 << true;
        QTest::newRow("pane 1, current not selected") << 1 << false;
        QTest::newRow("pane 2, current not selected") << 2 << false;
    }

    void shortCutOpensThePreview()
    {
        QFETCH(int, pane);
        QFETCH(bool, selected);
        PrintFixture fixture;
        selectPicture(fixture, pane, QStringLiteral("one.bmp"), selected);
        fixture.form->Image1->Tag = 0;
        fixture.form->Image2->Tag = 0;
        Seen seen;
        std::unique_ptr<ModalAnswerer> answer(notePreview(*fixture.preview, seen));
        QTest::keyClick(
            pane == 1 ? fixture.form->filtre_rep : fixture.form->filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(seen.shown, selected);
        QCOMPARE(answer->answered(), selected ? 1 : 0);
        QCOMPARE(fixture.form->Image1->Tag, selected && pane == 1 ? 1 : 0);
        QCOMPARE(fixture.form->Image2->Tag, selected && pane == 2 ? 1 : 0);
    }

    void withoutPrinterThePreviewIsNotShown()
    {
        PrintFixture fixture(QStringList {}, false);
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressButton(QStringLiteral("OK")));
        QTest::keyClick(fixture.form->filtre_rep, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(answer->seenTexts(), QStringList {QStringLiteral("Aucune imprimante n'est installée.")});
        QVERIFY(!fixture.preview->isVisible());
        // The marks were set before the printer was asked.
        QCOMPARE(fixture.form->Image1->Tag, 1);
    }

    void printFormWithPaneTwoInTheView()
    {
        PrintFixture fixture;
        // A page large enough for the whole window at its size on the screen.
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        selectPicture(fixture, 2, QStringLiteral("two.bmp"));
        enlarge(form, *form.Image2, QSize(200, 100));
        const QSize before = form.size();

        // The picture keeps its place in the view; the client area takes its size.
        const QRect shownPicture = QRect(form.Image2->mapTo(&form, QPoint(0, 0)), QSize(200, 100))
                                       .intersected(QRect(0, 0, 200, 100));
        form.print21Click();
        QVERIFY(JobWait::ended(form));

        QCOMPARE(form.size(), before);
        QVERIFY(form.enlargedView().pathLabel()->isVisibleTo(form.enlargedView().box()));
        QCOMPARE(form.enlargedView().box()->palette().color(QPalette::Window), QColor(192, 192, 192));
        // Read back at the window's own pixels per inch, the page shows the client area at its
        // on-screen size: the picture's size, the picture filling it.
        const int dpi = form.logicalDpiX();
        const QImage page = PdfPages::render(fixture.pdf, dpi);
        QVERIFY(!page.isNull());
        // The picture reaches one pixel past the window of its size, so both scroll bars show, and the
        // square between them is the view's (white) background, as on the screen.
        const int bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QRect corner(200 - bar, 100 - bar, bar, bar);
        const QRect ink = PdfPages::inkBox(page);
        QVERIFY(ink.right() >= corner.left() - 1 && ink.bottom() >= corner.top() - 1);
        QVERIFY(within1(ink.united(corner), shownPicture));
        QCOMPARE(PdfPages::imageSizes(fixture.pdf), QList<QSize> {QSize(200, 100)});
    }

    // The window at the picture's size is not painted while it prints (its image on the screen
    // would be as large as the picture): the tiles still show the picture, its colours in their
    // places, and the window paints again once it has its size back.
    void printFormTilesShowThePictureWhileTheWindowWaitsToPaint()
    {
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        QImage quarters(600, 400, QImage::Format_RGB32);
        const QList<QColor> colours {
            QColor(200, 30, 40), QColor(30, 160, 60), QColor(40, 60, 190), QColor(230, 210, 40)};
        for (int i = 0; i < 4; ++i)
            QPainter(&quarters).fillRect(QRect((i % 2) * 300, (i / 2) * 200, 300, 200), colours[i]);
        fixture.drives.dir.makeImage(QStringLiteral("A/four.jpg"), quarters);
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        form.Image1->picture().loadFromFile(fixture.drives.onA(QStringLiteral("four.jpg")));
        enlarge(form, *form.Image1, QSize(600, 400));

        form.print21Click();
        QVERIFY(!form.updatesEnabled());
        QVERIFY(JobWait::ended(form));
        QVERIFY(form.updatesEnabled());

        const QImage page = PdfPages::render(fixture.pdf, form.logicalDpiX());
        QVERIFY(!page.isNull());
        for (int i = 0; i < 4; ++i) {
            const QPoint centre = form.Image1->mapTo(&form, QPoint((i % 2) * 300 + 150, (i / 2) * 200 + 100));
            const QColor printed = page.pixelColor(centre);
            QVERIFY2(printedAs(printed, colours[i]),
                qPrintable(printed.name() + QLatin1String(" for ") + colours[i].name()));
        }
    }

    // Every EXIF orientation reaches the printed page upright: Print Form of a turned photo of
    // four coloured quarters prints each colour in the corner the upright picture has it.
    void printFormPrintsEveryOrientationUpright_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }

    void printFormPrintsEveryOrientationUpright()
    {
        QFETCH(int, orientation);
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        const QSize stored(300, 200);
        fixture.drives.dir.makeFile(QStringLiteral("A/turned.jpg"), TaggedPhoto::photo(stored, orientation));
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        form.Image1->picture().loadFromFile(fixture.drives.onA(QStringLiteral("turned.jpg")));
        const QSize upright = orientation >= 5 ? stored.transposed() : stored;
        enlarge(form, *form.Image1, upright);

        form.print21Click();
        QVERIFY(JobWait::ended(form));

        const QImage page = PdfPages::render(fixture.pdf, form.logicalDpiX());
        QVERIFY(!page.isNull());
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
        const QList<QColor> expected {
            corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight};
        for (int i = 0; i < 4; ++i) {
            const QPoint quarter((i % 2) * upright.width() / 2 + upright.width() / 4,
                (i / 2) * upright.height() / 2 + upright.height() / 4);
            const QColor printed = page.pixelColor(form.Image1->mapTo(&form, quarter));
            QVERIFY2(printedAs(printed, expected[i]),
                qPrintable(printed.name() + QLatin1String(" for ") + expected[i].name()));
        }
    }

    void printFormBeforeTheViewWasOpened()
    {
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        QVERIFY(!form.enlargedView().box());
        QTest::keyClick(form.filtre_rep, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(form.size(), QSize(628, 439));
        const QImage page = PdfPages::render(fixture.pdf, form.logicalDpiX());
        QVERIFY(within1(PdfPages::markedBox(page), QRect(0, 0, 628, 439)));
    }

    void printFormWithTheViewClosed()
    {
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        enlarge(form, *form.Image1, QSize(100, 80));
        // A click on the view's free background puts the picture back and hides the view.
        form.ScrollBox1Click();
        QVERIFY(!form.enlargedView().inView(*form.Image1));
        form.print21Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(form.size(), QSize(628, 439));
        QVERIFY(within1(
            PdfPages::markedBox(PdfPages::render(fixture.pdf, form.logicalDpiX())), QRect(0, 0, 628, 439)));
        QCOMPARE(form.enlargedView().box()->palette().color(QPalette::Window), QColor(192, 192, 192));
    }

    void printFormFailureRestoresTheWindow()
    {
        PrintFixture fixture;
        fixture.printers.setPdfOutputFile(fixture.drives.dir.path(QStringLiteral("missing/printed.pdf")));
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        enlarge(form, *form.Image1, QSize(300, 200));
        const QStringList boxes = JobWait::errorBoxesOf(form, [&] { form.print21Click(); });
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(
            boxes.first().startsWith(QStringLiteral("Ne peut créer le fichier ")), qPrintable(boxes.first()));
        QCOMPARE(form.size(), QSize(628, 439));
        QVERIFY(form.enlargedView().pathLabel()->isVisibleTo(form.enlargedView().box()));
        QCOMPARE(form.enlargedView().box()->palette().color(QPalette::Window), QColor(192, 192, 192));
        QVERIFY(!fixture.printers.printing());
    }

    // "Annuler" while the tiles of a window enlarged to a large picture are drawn: the job is
    // dropped without a file, and the window gets its size and colours back.
    void cancelledPrintFormLeavesNoFile()
    {
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A3), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        enlarge(form, *form.Image1, QSize(3000, 3000));
        form.jobs().setShowDelayMs(0);
        ProgressCancel cancel;
        form.print21Click();
        QVERIFY(JobWait::ended(form));
        QVERIFY(cancel.pressed);
        QVERIFY(!fixture.printers.printing());
        QVERIFY(!QFile::exists(fixture.pdf));
        QCOMPARE(QDir(fixture.drives.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {});
        QCOMPARE(form.size(), QSize(628, 439));
        QCOMPARE(form.enlargedView().box()->palette().color(QPalette::Window), QColor(192, 192, 192));
    }

    // While another job runs, the commands that use the printer service are refused with the clear
    // answer before they ask or change anything, and the panes still browse.
    void refusedWhileAnotherJobRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Print Form") << "print21";
        QTest::newRow("printer setup") << "Printersetup1";
        QTest::newRow("preview of pane 1") << "Printimage1";
        QTest::newRow("preview of pane 2") << "Printpicture2";
    }
    void refusedWhileAnotherJobRuns()
    {
        QFETCH(QString, command);
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        QVERIFY(shownAtScreenSize(form));
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        selectPicture(fixture, 2, QStringLiteral("one.bmp"));
        enlarge(form, *form.Image1, QSize(300, 200));
        fixture.drives.dir.makeFile(QStringLiteral("B/other.bmp"), "B");
        ModalAnswerer noDialog([](QWidget *modal) { modal->close(); });
        QSemaphore release;
        form.jobs().start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
        QString refusal;
        try {
            if (command == QLatin1String("print21"))
                form.print21Click();
            else if (command == QLatin1String("Printersetup1"))
                form.Printersetup1Click();
            else if (command == QLatin1String("Printimage1"))
                form.Printimage1Click();
            else
                form.Printpicture2Click();
        } catch (const Exception &error) {
            refusal = error.message();
        }
        const QSize during = form.size();
        form.repert_list2->setDirectory(fixture.drives.b);
        QStringList browsed;
        for (int i = 0; i < form.filtre_rep2->count(); ++i)
            browsed << form.filtre_rep2->item(i);
        release.release();
        QVERIFY(JobWait::ended(form));
        QVERIFY2(refusal.startsWith(QStringLiteral("Une autre opération est en cours")), qPrintable(refusal));
        QCOMPARE(noDialog.answered(), 0);
        QCOMPARE(during, QSize(628, 439));
        QCOMPARE(browsed, QStringList {"other.bmp"});
        QVERIFY(!QFile::exists(fixture.pdf));
    }

    void printerSetup_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // The setup dialog confirms a choice and prints nothing: its button says so, an earlier print's
    // file is neither questioned nor touched, and only a confirmed choice reaches the service.
    void printerSetup()
    {
        QFETCH(bool, confirm);
        PrintFixture fixture;
        fixture.drives.dir.makeFile(QStringLiteral("printed.pdf"), "earlier");
        QCOMPARE(fixture.printers.settings().orientation, QPageLayout::Portrait);
        QString title;
        QString button;
        QStringList questions;
        ModalAnswerer answer(
            [&](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    questions << box->text();
                    box->accept();
                    return;
                }
                auto *dialog = qobject_cast<QPrintDialog *>(modal);
                QVERIFY(dialog);
                title = modal->windowTitle();
                auto *copies = modal->findChild<QSpinBox *>(QStringLiteral("copies"));
                QVERIFY(copies);
                copies->setValue(3);
                QPushButton *ok = modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                button = ok->text();
                if (confirm)
                    QTimer::singleShot(0, ok, &QPushButton::click);
                else
                    QTimer::singleShot(0, dialog, &QDialog::reject);
            },
            2);
        QTest::keyClick(fixture.form->filtre_rep2, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(answer.answered(), 1);
        QCOMPARE(title, QStringLiteral("Configuration de l'impression"));
        QCOMPARE(button, QStringLiteral("OK"));
        QCOMPARE(questions, QStringList());
        QCOMPARE(fixture.printers.settings().copies, confirm ? 3 : 1);
        QFile earlier(fixture.pdf);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    }

    // A maximised window is resized for the print and gets its state back.
    void printFormKeepsAMaximisedWindowMaximised()
    {
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TForm2 &form = *fixture.form;
        form.resize(628, 439);
        form.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.isMaximized());
        const QSize maximised = form.size();
        selectPicture(fixture, 1, QStringLiteral("one.bmp"));
        enlarge(form, *form.Image1, QSize(200, 100));
        form.print21Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(PdfPages::pageCount(fixture.printers.lastPdfFile()), 1);
        QVERIFY(form.isMaximized());
        QTRY_COMPARE(form.size(), maximised);
    }

    void menuItemsRunTheCommands()
    {
        PrintFixture fixture;
        TForm2 &form = *fixture.form;
        for (auto [menu, name] :
            {std::pair {form.PopupMenu1, "print21"}, std::pair {form.PopupMenu1, "Printimage1"},
                std::pair {form.PopupMenu1, "Printersetup1"}, std::pair {form.PopupMenu2, "PrintReal1"},
                std::pair {form.PopupMenu2, "Printpicture2"}, std::pair {form.PopupMenu2, "Printersetup2"}})
            QVERIFY2(menu->item(QLatin1String(name))->hasListener(), name);
    }
};

BRINDLEWICK_TEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
