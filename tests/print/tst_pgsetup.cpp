// The page setup component over the real page-setup dialog: its flags, the values
// kept between runs, the printer and paper it hands to the printer service, its
// printer button event (also when it fails), the page-paint events, the centring
// of a hooked dialog and nested runs.

#include "platform/dialogs/PageSetupDlg.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"
#include "print/PgSetup.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace PageSetupDlg;

namespace {

// A null modal counts as "not page setup", so callers can pass whatever window they were handed.
// The check goes by object name, since the page setup window has no type of its own that this test
// casts to.
bool isPageSetup(QWidget *modal)
{
    return modal && modal->objectName() == QLatin1String("PageSetupDialog");
}

// Clicking the real button sends the run through the dialog's own accept or reject path. A failed
// QVERIFY records the failure and returns from this helper alone, not from the test that called
// it.
void pressDialogButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(box);
    box->button(which)->click();
}

// Returns null when no spin box carries that name. Callers use the result directly, so the names
// must match those given to the dialog's margin fields.
QDoubleSpinBox *spin(QWidget *dialog, const char *name)
{
    return dialog->findChild<QDoubleSpinBox *>(QLatin1String(name));
}

// Answers the next modal windows in turn, one step each. Each step runs once the answerer's own
// timer has returned, so that a window the step opens finds the answerer free again.
std::unique_ptr<ModalAnswerer> inTurn(std::vector<std::function<void(QWidget *)>> steps)
{
    // Steps and counter are held by shared pointers because the callback is stored in a copyable
    // std::function and the timers outlive its call: copies go on sharing one counter, and the
    // step list lives until the last pending timer has run.
    auto shared = std::make_shared<std::vector<std::function<void(QWidget *)>>>(std::move(steps));
    auto index = std::make_shared<size_t>(0);
    const int count = int(shared->size());
    return std::make_unique<ModalAnswerer>(
        [shared, index](QWidget *modal) {
            // The number is taken now, not when the timer fires. A step may block in a nested
            // modal loop, as when step 0 clicks a button that opens a second window; the counter
            // is by then already 1, so the new window gets step 1.
            const size_t step = (*index)++;
            // The window can be destroyed before the timer fires. The QPointer then turns null and
            // the step is skipped, though its number stays used up.
            QPointer<QWidget> target(modal);
            QTimer::singleShot(0, [shared, step, target] {
                if (target)
                    (*shared)[step](target);
            });
        },
        count);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with a `_data` partner once per row. The
// printer service in m_printers is the state shared between them, so tests reach it through that
// member or through the reference that use() returns.
class TestPgSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so a paper or printer confirmed by one test cannot
    // leak into the next. The usual set-up has no queues, which leaves the PDF printer as the only
    // one.
    void init() { use(QStringList {}, true); }

    void defaults()
    {
        TPageSetupDialog dialog(*m_printers);
        // 129 is 128 + 1, exactly two bits. With the two contains() checks below, this also proves
        // that no further option is on by default.
        QCOMPARE(dialog.Options.bits(), 129u);
        QVERIFY(dialog.Options.contains(poDefaultMinMargins));
        QVERIFY(dialog.Options.contains(poShowHelp));
        QCOMPARE(dialog.Measurements, pmInches);
        QVERIFY(dialog.Ctl3D);
        QCOMPARE(dialog.HelpContext, 0);
        QCOMPARE(dialog.CustomData, 0);
        QCOMPARE(dialog.PaperExtent, (PointL {0, 0}));
        QCOMPARE(dialog.MinMargins, (RectL {0, 0, 0, 0}));
        QCOMPARE(dialog.Margins, (RectL {1000, 1000, 1000, 1000}));
        QVERIFY(!dialog.OnPrinter && !dialog.OnInitPaintPage && !dialog.OnPaintPage);
        // With no OnPrinter assigned the handler returns false, meaning the click was not dealt
        // with and the dialog may open its own printer choice.
        QVERIFY(!dialog.HandlePrinterButton(nullptr));
    }

    // Expected flag words per row. Rows that differ in one input show which bit it moves: the
    // first two differ only in the unit, and 0x4 gives way to 0x8 (0x806 against 0x80A).
    void flags_data()
    {
        QTest::addColumn<quint32>("options");
        QTest::addColumn<int>("measurements");
        QTest::addColumn<int>("events"); // 1 OnPrinter, 2 OnInitPaintPage, 4 OnPaintPage
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("setupHook");
        QTest::addColumn<bool>("paintHook");
        const quint32 defaults = TPageSetupOptions {poDefaultMinMargins, poShowHelp}.bits();
        QTest::newRow("new component") << defaults << int(pmInches) << 0 << 0x806u << false << false;
        // The literal is 0x80A: the digit A is 0x8 | 0x2, so the unit bit changes while 0x2 stays,
        // as it does in the other rows.
        QTest::newRow("millimetres") << defaults << int(pmMillimeters) << 0 << 0x80Au << false << false;
        // Dropping poShowHelp takes away 0x800, giving 0x6. The remaining poDefaultMinMargins adds
        // no bit of its own, which the "no options" row confirms with 0xA, the bare value for
        // millimetres.
        QTest::newRow("default min margins alone")
            << TPageSetupOptions {poDefaultMinMargins}.bits() << int(pmInches) << 0 << 0x6u << false << false;
        QTest::newRow("no options") << 0u << int(pmMillimeters) << 0 << 0xAu << false << false;
        // The options replace the defaults, so 0x800 is absent here. The six option bits are
        // written out one by one beside the base 0x6 so that a wrong mapping can be traced to its
        // option.
        QTest::newRow("every disabling option")
            << TPageSetupOptions {poDisableMargins, poDisableOrientation, poDisablePagePainting,
                   poDisablePaper, poDisablePrinter, poNoWarning}
                   .bits()
            << int(pmInches) << 0 << (0x6u | 0x10 | 0x100 | 0x80000 | 0x200 | 0x20 | 0x80) << false << false;
        // Any one of the three events is enough for the setup hook: 0x806 | 0x2000 is 0x2806. This
        // row and the next two try them singly.
        QTest::newRow("printer event") << defaults << int(pmInches) << 1 << 0x2806u << true << false;
        QTest::newRow("init paint only") << defaults << int(pmInches) << 2 << 0x2806u << true << false;
        QTest::newRow("paint only") << defaults << int(pmInches) << 4 << 0x2806u << true << false;
        // The paint hook needs both paint events. Events 6 is 2 | 4 and adds 0x40000 to 0x2806;
        // either event alone, as in the two rows above, leaves the paint hook off.
        QTest::newRow("both paint events") << defaults << int(pmInches) << 6 << 0x42806u << true << true;
    }

    void flags()
    {
        QFETCH(quint32, options);
        QFETCH(int, measurements);
        QFETCH(int, events);
        QFETCH(quint32, flags);
        QFETCH(bool, setupHook);
        QFETCH(bool, paintHook);
        TPageSetupDialog dialog(*m_printers);
        dialog.Options = TPageSetupOptions::fromBits(options);
        dialog.Measurements = TPSMeasurements(measurements);
        // Only the presence of a handler matters here. The record is built without running the
        // dialog, so the empty bodies are not called.
        if (events & 1)
            dialog.OnPrinter = [](TPageSetupDialog *, TPSDialogWindow) {};
        if (events & 2)
            dialog.OnInitPaintPage = [](TPageSetupDialog *, qint16, TPSPaperType, TPSPaperOrientation,
                                         TPSPrinterType, Record *) { return false; };
        if (events & 4)
            dialog.OnPaintPage
                = [](TPageSetupDialog *, TPSPaintWhat, QPainter &, const QRect &) { return false; };
        // The flag word and the hook members are checked separately because they must agree: a
        // flag without its hook, or a hook without its flag, would fail the row.
        const Record record = dialog.buildRecord();
        QCOMPARE(record.Flags, flags);
        QCOMPARE(bool(record.lpfnPageSetupHook), setupHook);
        QCOMPARE(bool(record.lpfnPagePaintHook), paintHook);
        QCOMPARE(record.rtMargin, (RectL {1000, 1000, 1000, 1000}));
        QVERIFY(record.printer);
        // The record proposes the service's current printer, not a fixed one.
        QCOMPARE(record.printer->index, m_printers->printerIndex());
    }

    // Both rows start from the same stored margin, 1000. Read as hundredths of a millimetre it
    // shows as 10.0, read as thousandths of an inch as 1.0, so changing the unit does not convert
    // the stored numbers.
    void dialogShowsTheProposedValues_data()
    {
        QTest::addColumn<int>("measurements");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("millimetres") << int(pmMillimeters) << 10.0 << QStringLiteral("Marges (millimètres)");
        QTest::newRow("inches") << int(pmInches) << 1.0 << QStringLiteral("Marges (pouces)");
    }

    void dialogShowsTheProposedValues()
    {
        QFETCH(int, measurements);
        QFETCH(double, shown);
        QFETCH(QString, title);
        TPageSetupDialog dialog(*m_printers);
        dialog.Measurements = TPSMeasurements(measurements);
        // Guards against an empty pass: Execute() also returns false when no dialog opens, and the
        // checks inside the answerer would then not run at all.
        bool seen = false;
        ModalAnswerer answerer([&](QWidget *modal) {
            seen = isPageSetup(modal);
            for (const char *name : {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
                QCOMPARE(spin(modal, name)->value(), shown);
            QVERIFY(!modal->findChildren<QWidget *>().isEmpty());
            // The group box is searched by its title, so the unit named to the user is checked
            // together with the figures.
            bool titled = false;
            for (auto *box : modal->findChildren<QGroupBox *>())
                titled = titled || box->title() == title;
            QVERIFY(titled);
            QCOMPARE(modal->findChild<QComboBox *>(QStringLiteral("Paper"))->currentText(),
                m_printers->settings().pageSize.name());
            QVERIFY(modal->findChild<QRadioButton *>(QStringLiteral("Portrait"))->isChecked());
            pressDialogButton(modal, QDialogButtonBox::Cancel);
        });
        QVERIFY(!dialog.Execute());
        QVERIFY(seen);
    }

    void marginsKeptAndCancelChangesNothing()
    {
        TPageSetupDialog dialog(*m_printers);
        dialog.Measurements = pmMillimeters;
        Printers &printers = *m_printers;
        {
            // The surrounding block destroys this answerer before the second run below creates its
            // own, so two answerers do not compete for the same window.
            ModalAnswerer answerer([](QWidget *modal) {
                spin(modal, "LeftMargin")->setValue(25.0);
                spin(modal, "BottomMargin")->setValue(12.5);
                pressDialogButton(modal, QDialogButtonBox::Ok);
            });
            QVERIFY(dialog.Execute());
        }
        // Margins are ordered left, top, right, bottom, in hundredths of a millimetre: 25.0
        // becomes 2500 and 12.5 becomes 1250, while the two untouched fields keep 1000.
        QCOMPARE(dialog.Margins, (RectL {2500, 1000, 1000, 1250}));
        QCOMPARE(dialog.marginsMillimetres(), QMarginsF(25, 10, 10, 12.5));
        // The extent was {0, 0} before the run and is filled in by the confirmed dialog: A4 is 210
        // by 297 mm, hence 21000 by 29700.
        QCOMPARE(dialog.PaperExtent, (PointL {21000, 29700}));
        QCOMPARE(dialog.MinMargins, (RectL {0, 0, 0, 0}));

        // The next run proposes what the first returned; a cancel keeps it all.
        const PrinterSelection before = printers.current();
        // Starts at 0 so that the 25.0 expected later can only come from the second dialog's own
        // field.
        double proposedLeft = 0;
        {
            ModalAnswerer answerer([&](QWidget *modal) {
                proposedLeft = spin(modal, "LeftMargin")->value();
                spin(modal, "LeftMargin")->setValue(40.0);
                // Margin and orientation are both changed before the cancel, since they end up in
                // different places: the margins in the component, the orientation in the printer
                // service. Neither may move.
                modal->findChild<QRadioButton *>(QStringLiteral("Landscape"))->setChecked(true);
                pressDialogButton(modal, QDialogButtonBox::Cancel);
            });
            QVERIFY(!dialog.Execute());
        }
        QCOMPARE(proposedLeft, 25.0);
        QCOMPARE(dialog.Margins, (RectL {2500, 1000, 1000, 1250}));
        QCOMPARE(printers.current().settings, before.settings);
    }

    // Runs in the default unit, inches. Half an inch is stored as 500 in the second field, the top
    // margin, and marginsMillimetres() converts it: 0.5 × 25.4 = 12.7.
    void inchesKeepThousandths()
    {
        TPageSetupDialog dialog(*m_printers);
        ModalAnswerer answerer([](QWidget *modal) {
            spin(modal, "TopMargin")->setValue(0.5);
            pressDialogButton(modal, QDialogButtonBox::Ok);
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.Margins, (RectL {1000, 500, 1000, 1000}));
        QCOMPARE(dialog.marginsMillimetres(), QMarginsF(25.4, 12.7, 25.4, 25.4));
        // A4 in thousandths of an inch.
        QCOMPARE(dialog.PaperExtent, (PointL {8268, 11693}));
    }

    void confirmedPaperAndOrientationReachThePrinter()
    {
        TPageSetupDialog dialog(*m_printers);
        dialog.Measurements = pmMillimeters;
        Printers &printers = *m_printers;
        // Read before the run, because the service's page size follows the confirmed paper and the
        // A4 figures would be gone afterwards.
        const int portraitWidth = printers.pageWidth();
        const int portraitHeight = printers.pageHeight();
        ModalAnswerer answerer([](QWidget *modal) {
            auto *paper = modal->findChild<QComboBox *>(QStringLiteral("Paper"));
            // The paper is picked by its display name. A name missing from the list would leave
            // the selection on A4, and the size check after the run would catch it.
            paper->setCurrentText(QPageSize(QPageSize::A5).name());
            modal->findChild<QRadioButton *>(QStringLiteral("Landscape"))->setChecked(true);
            pressDialogButton(modal, QDialogButtonBox::Ok);
        });
        QVERIFY(dialog.Execute());
        // isEquivalentTo compares the sizes of the pages, so the test does not depend on how the
        // paper's name or identifier was carried through the dialog.
        QVERIFY(printers.settings().pageSize.isEquivalentTo(QPageSize(QPageSize::A5)));
        QCOMPARE(printers.settings().orientation, QPageLayout::Landscape);
        // The extent follows the orientation: A5 is 148 by 210 mm upright, and landscape gives
        // 21000 by 14800, the longer side first.
        QCOMPARE(dialog.PaperExtent, (PointL {21000, 14800}));
        // The printer's page is now A5 lying on its side.
        const QSize a5 = QPageSize(QPageSize::A5).sizePixels(1200);
        QCOMPARE(QSize(printers.pageWidth(), printers.pageHeight()), a5.transposed());
        // The portrait figures show that the service started on upright A4 at 1200 dots per inch,
        // so the A5 result is a real change.
        QCOMPARE(QSize(portraitWidth, portraitHeight), QPageSize(QPageSize::A4).sizePixels(1200));
    }

    void printerChosenInTheDialogBecomesCurrent()
    {
        // A queue stands before the PDF printer and is current when the dialog opens; the dialog's
        // own printer choice picks the PDF one.
        Printers &printers = use(QStringList {QStringLiteral("office")}, true);
        QCOMPARE(printers.printerIndex(), 0);
        TPageSetupDialog dialog(printers);
        QString proposedPrinter;
        QString shownPrinter;
        const auto answerer
            = inTurn({[&](QWidget *modal) {
                          proposedPrinter = modal->findChild<QLabel *>(QStringLiteral("PrinterName"))->text();
                          // click() returns only after the printer choice has closed. The second
                          // step runs inside this call, which is why the label read on the next
                          // line already shows the new printer.
                          modal->findChild<QPushButton *>(QStringLiteral("PrinterButton"))->click();
                          shownPrinter = modal->findChild<QLabel *>(QStringLiteral("PrinterName"))->text();
                          pressDialogButton(modal, QDialogButtonBox::Ok);
                      },
                [](QWidget *modal) {
                    auto *list = modal->findChild<QComboBox *>(QStringLiteral("printers"));
                    QVERIFY(list);
                    // Matching on part of the text finds the PDF entry whatever else the list
                    // shows beside it.
                    const int pdf = list->findText(QStringLiteral("PDF"), Qt::MatchContains);
                    QVERIFY(pdf >= 0);
                    list->setCurrentIndex(pdf);
                    qobject_cast<QDialog *>(modal)->accept();
                }});
        QVERIFY(dialog.Execute());
        // Both windows must have been met; otherwise the choice in the second step did not take
        // place.
        QCOMPARE(answerer->answered(), 2);
        QCOMPARE(proposedPrinter, QStringLiteral("office"));
        // The label is refreshed while the page setup is still open, but the service's current
        // printer is checked only after OK.
        QCOMPARE(shownPrinter, Printers::pdfPrinterName());
        QCOMPARE(printers.printerIndex(), 1);
    }

    void printerButtonCallsTheEventInstead()
    {
        TPageSetupDialog dialog(*m_printers);
        QList<QWidget *> windows;
        // Captures the arguments and checks the active dialog during the event itself, since
        // ActivePageSetupDialog is set only while a run lasts and is null again at the end.
        dialog.OnPrinter = [&](TPageSetupDialog *sender, TPSDialogWindow wnd) {
            QCOMPARE(sender, &dialog);
            QCOMPARE(TPageSetupDialog::ActivePageSetupDialog, &dialog);
            windows << wnd;
        };
        QWidget *shown = nullptr;
        QWidget *afterClick = nullptr;
        const auto answerer = inTurn({[&](QWidget *modal) {
            shown = modal;
            modal->findChild<QPushButton *>(QStringLiteral("PrinterButton"))->click();
            // The dialog's own printer choice did not open.
            afterClick = QApplication::activeModalWidget();
            pressDialogButton(modal, QDialogButtonBox::Cancel);
        }});
        QVERIFY(!dialog.Execute());
        // One entry proves that the event fired exactly once, and that the window it received is
        // the page setup dialog itself rather than a parent or the button.
        QCOMPARE(windows, QList<QWidget *> {shown});
        QCOMPARE(afterClick, shown);
        QCOMPARE(TPageSetupDialog::ActivePageSetupDialog, nullptr);
    }

    void failingPrinterEventIsReportedAndTheDialogGoesOn()
    {
        TPageSetupDialog dialog(*m_printers);
        // An exception must not travel out through the event loop. It is caught and shown in a
        // box, and the click then counts as not handled, so the dialog's own printer choice
        // follows.
        dialog.OnPrinter = [](TPageSetupDialog *, TPSDialogWindow) {
            throw EPrinter(QStringLiteral("Imprimante occupée"));
        };
        QString boxText;
        bool printDialogOpened = false;
        bool backToPageSetup = false;
        // Four steps for three windows, because the page setup is met twice. The first click stays
        // blocked while the box and the print dialog are answered in turn; after that the page
        // setup is the active window again and takes the last step.
        const auto answerer = inTurn({
            [](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("PrinterButton"))->click(); },
            [&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                QVERIFY(box);
                boxText = box->text();
                box->button(QMessageBox::Ok)->click();
            },
            [&](QWidget *modal) {
                printDialogOpened = qobject_cast<QPrintDialog *>(modal) != nullptr;
                qobject_cast<QDialog *>(modal)->reject();
            },
            [&](QWidget *modal) {
                backToPageSetup = isPageSetup(modal);
                pressDialogButton(modal, QDialogButtonBox::Cancel);
            },
        });
        QVERIFY(!dialog.Execute());
        // The shown text is the exception's message with a full stop added: "Imprimante occupée"
        // was thrown without one.
        QCOMPARE(boxText, QStringLiteral("Imprimante occupée."));
        QVERIFY(printDialogOpened);
        QVERIFY(backToPageSetup);
    }

    void hookedDialogIsCentredAtOneThirdOfTheHeight()
    {
        TPageSetupDialog dialog(*m_printers);
        // An empty handler is enough to install the setup hook, and the centring tested here
        // belongs to a hooked dialog.
        dialog.OnPrinter = [](TPageSetupDialog *, TPSDialogWindow) {};
        QRect frame;
        ModalAnswerer answerer([&](QWidget *modal) {
            // Measured while the dialog is open, with the window frame included, because the
            // centring counts the frame as well.
            frame = modal->frameGeometry();
            pressDialogButton(modal, QDialogButtonBox::Cancel);
        });
        QVERIFY(!dialog.Execute());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(frame.left(), (screen.width() - frame.width()) / 2);
        // A third of the free height goes above the dialog: on a screen 800 high, a frame of 500
        // leaves 300 and starts at 100. The division is integral, as in the horizontal case.
        QCOMPARE(frame.top(), (screen.height() - frame.height()) / 3);
    }

    void centerDialogMovesOnly()
    {
        QWidget window;
        // Sizes that may not divide evenly also test the rounding. On an 800 by 600 screen with no
        // decorations, the position is (800 − 301) / 2 = 249 and (600 − 202) / 3 = 132.
        window.resize(301, 202);
        window.show();
        // The frame is reliable only once the window is really on screen; positioning before that
        // could be computed from a frame without its decorations.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TPageSetupDialog::CenterDialog(&window);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = window.frameGeometry();
        QCOMPARE(frame.topLeft(),
            QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 3));
        QCOMPARE(window.size(), QSize(301, 202));
    }

    void paintEventsPaintTheSample()
    {
        TPageSetupDialog dialog(*m_printers);
        QList<int> parts;
        QList<QRect> rects;
        // The starting values are deliberately different from those expected (0, Envelope,
        // Landscape), so the comparisons fail if the event is not called.
        qint16 paper = 0;
        TPSPaperType type = TPSPaperType::Envelope;
        TPSPaperOrientation orientation = TPSPaperOrientation::Landscape;
        Record *data = nullptr;
        dialog.OnInitPaintPage
            = [&](TPageSetupDialog *, qint16 paperSize, TPSPaperType paperType,
                  TPSPaperOrientation paperOrientation, TPSPrinterType, Record *setupData) {
                  paper = paperSize;
                  type = paperType;
                  orientation = paperOrientation;
                  data = setupData;
                  // False lets painting go on: the part events checked below arrive only because
                  // the page was not taken over here.
                  return false;
              };
        // The application paints the full page red itself; the dialog paints the rest.
        dialog.OnPaintPage = [&](TPageSetupDialog *, TPSPaintWhat what, QPainter &canvas, const QRect &rect) {
            parts << int(what);
            rects << rect;
            // The result is decided part by part. False leaves the part to the dialog, true means
            // it has been painted and the dialog must not draw over it.
            if (what != TPSPaintWhat::FullPage)
                return false;
            canvas.setBrush(Qt::red); // changes the canvas only for this part
            canvas.fillRect(rect, Qt::red);
            return true;
        };
        QImage sample;
        ModalAnswerer answerer([&](QWidget *modal) {
            // grab() renders the sample into an image, so its pixels can be checked after the
            // dialog has closed.
            sample = modal->findChild<QWidget *>(QStringLiteral("PageSample"))->grab().toImage();
            pressDialogButton(modal, QDialogButtonBox::Cancel);
        });
        QVERIFY(!dialog.Execute());
        QVERIFY(!parts.isEmpty());
        // Only the first four parts are compared, since the sample can be painted more than once
        // and the list then goes on growing.
        QCOMPARE(parts.mid(0, 4), (QList<int> {0, 1, 2, 3}));
        QCOMPARE(paper, qint16(9)); // A4
        QCOMPARE(type, TPSPaperType::Paper);
        QCOMPARE(orientation, TPSPaperOrientation::Portrait);
        // The pointer is only tested for null. It belongs to the run that has just ended and must
        // not be dereferenced here.
        QVERIFY(data);
        // The page is red where the dialog would have painted it white, and its text lines are there.
        const QRect page = rects.first();
        // One pixel inside the corner, so that a border drawn along the page's edge does not hide
        // the fill.
        QCOMPARE(sample.pixelColor(page.left() + 1, page.top() + 1), QColor(Qt::red));
        QVERIFY(rects.at(2).width() < page.width());
    }

    void failingPaintEventIsReported()
    {
        TPageSetupDialog dialog(*m_printers);
        dialog.OnInitPaintPage = [](TPageSetupDialog *, qint16, TPSPaperType, TPSPaperOrientation,
                                     TPSPrinterType, Record *) { return false; };
        int calls = 0;
        QList<QPen> pens;
        dialog.OnPaintPage
            = [&](TPageSetupDialog *, TPSPaintWhat what, QPainter &canvas, const QRect &) -> bool {
            ++calls;
            // The pen is recorded on entry, before this call alters it, so the second entry shows
            // the state that the failing call left behind.
            pens << canvas.pen();
            if (what == TPSPaintWhat::FullPage) {
                // Changes the canvas just before throwing, which skips any clean-up by the
                // handler. Restoring the pen is therefore left to the code that called the event.
                canvas.setPen(QPen(Qt::green, 7));
                throw EPrinter(QStringLiteral("Dessin impossible"));
            }
            return false;
        };
        // The box may come before or after the dialog is first seen; the dialog is left once it came.
        QStringList boxTexts;
        // Three answers cover the longer order: page setup seen first and left alone, then the
        // box, then page setup again and cancelled. If the box comes first, two are enough.
        ModalAnswerer answerer(
            [&](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    boxTexts << box->text();
                    // The click waits until the answerer's callback has returned. With the box as
                    // context object, the timer is dropped should the box be destroyed first.
                    QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
                } else if (isPageSetup(modal) && !boxTexts.isEmpty()) {
                    pressDialogButton(modal, QDialogButtonBox::Cancel);
                }
            },
            3);
        QVERIFY(!dialog.Execute());
        // Painted again after the box, the failing part is not reported twice.
        QCOMPARE(boxTexts, QStringList {QStringLiteral("Dessin impossible.")});
        // Also protects the access to the second recorded pen below.
        QVERIFY(calls >= 2);
        // The canvas came back as it was before the failing part.
        QCOMPARE(pens.at(1).width() == 7, false);
    }

    void nestedRunsRestoreTheActiveDialog()
    {
        TPageSetupDialog outer(*m_printers);
        TPageSetupDialog inner(*m_printers);
        TPageSetupDialog *activeInInner = nullptr;
        TPageSetupDialog *activeAfterInner = nullptr;
        inner.OnPrinter = [](TPageSetupDialog *, TPSDialogWindow) {};
        // The inner dialog runs inside the outer one's event. Its end must put the outer dialog
        // back as the active one, not clear the pointer; the null expected after the outer run
        // shows that the earlier value is restored at both levels.
        outer.OnPrinter = [&](TPageSetupDialog *, TPSDialogWindow) {
            inner.OnPrinter = [&](TPageSetupDialog *, TPSDialogWindow) {
                activeInInner = TPageSetupDialog::ActivePageSetupDialog;
            };
            inner.Execute();
            activeAfterInner = TPageSetupDialog::ActivePageSetupDialog;
        };
        // The inner dialog's printer button opens nothing, so the same step closes that dialog.
        const auto answerer = inTurn({
            [](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("PrinterButton"))->click(); },
            [](QWidget *modal) {
                modal->findChild<QPushButton *>(QStringLiteral("PrinterButton"))->click();
                pressDialogButton(modal, QDialogButtonBox::Cancel);
            },
            [](QWidget *modal) { pressDialogButton(modal, QDialogButtonBox::Cancel); },
        });
        QVERIFY(!outer.Execute());
        QCOMPARE(activeInInner, &inner);
        QCOMPARE(activeAfterInner, &outer);
        QCOMPARE(TPageSetupDialog::ActivePageSetupDialog, nullptr);
    }

    void withoutPrinterTheDialogWarns_data()
    {
        QTest::addColumn<bool>("noWarning");
        QTest::newRow("warning") << false;
        QTest::newRow("no warning") << true;
    }

    void withoutPrinterTheDialogWarns()
    {
        QFETCH(bool, noWarning);
        // Replaces the usual service by one with no printer at all, which is the condition for the
        // warning.
        TPageSetupDialog dialog(use(QStringList {}, false));
        if (noWarning)
            dialog.Options = {poNoWarning};
        const auto answerer = ModalAnswerer::pressButton(QStringLiteral("OK"));
        QVERIFY(!dialog.Execute());
        // Execute() returns false in both rows, so the number of windows answered is what tells
        // them apart: one warning box, or none when poNoWarning is set.
        QCOMPARE(answerer->answered(), noWarning ? 0 : 1);
        if (!noWarning)
            QCOMPARE(
                answerer->seenTexts(), QStringList {QStringLiteral("Aucune imprimante n'est installée.")});
        QCOMPARE(dialog.Margins, (RectL {1000, 1000, 1000, 1000}));
    }

private:
    // A service of the test's own, listing `queues` (none of the system's) and the PDF printer when
    // asked, that writes into the test's folder.
    Printers &use(const QStringList &queues, bool withPdfPrinter)
    {
        // The previous service is destroyed here, so a reference from an earlier call, or a dialog
        // built on it, must not be used any more.
        m_printers = std::make_unique<Printers>(queues, withPdfPrinter);
        m_printers->setPdfOutputFile(m_dir.path(QStringLiteral("out.pdf")));
        return *m_printers;
    }

    // Declared before the service so that it is destroyed after it: the folder holding the PDF
    // output outlives the object that writes there.
    TestDir m_dir;
    std::unique_ptr<Printers> m_printers;
};

BRINDLEWICK_TEST_MAIN(TestPgSetup)
#include "tst_pgsetup.moc"
