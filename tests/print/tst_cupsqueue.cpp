// Printing through a real CUPS queue: the suite starts a print server of its own
// (tests/print/support/PrivateCups) whose queues write their jobs into files. The
// printer service lists such a queue beside the PDF printer, reports its printable
// area from the queue's paper, and a "Print Picture" through the main window reaches
// the queue's file; a queue that refuses jobs or is stopped gives the error box. A test
// process started on a machine whose server has a default queue never sees that server.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"
#include "print/Preview.h"
#include "tests/print/support/PrivateCups.h"
#include "tests/support/ChildRun.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/PdfPages.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

PrivateCups *server = nullptr;
// The printer service of the running case: the private server's queues and the PDF printer.
std::unique_ptr<Printers> service;

// The queue's unprintable edges, in points, as its description gives them.
constexpr int LeftEdge = 18;
constexpr int RightEdge = 30;
constexpr int TopEdge = 54;
constexpr int BottomEdge = 36;

int pixels(double points, int dpi)
{
    return qRound(points * dpi / 72.0);
}

// Adds `queue` writing into `output`, lists it in the printer service and makes it current on A4.
int currentQueue(const QString &queue, const QString &output)
{
    if (!server->addQueue(queue, output))
        return -1;
    service = std::make_unique<Printers>();
    Printers &printers = *service;
    const int index = int(printers.printers().indexOf(queue));
    if (index >= 0)
        printers.setCurrent({index, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
    return index;
}

bool within1(const QRect &actual, const QRect &expected)
{
    return qAbs(actual.left() - expected.left()) <= 1 && qAbs(actual.top() - expected.top()) <= 1
        && qAbs(actual.right() - expected.right()) <= 1 && qAbs(actual.bottom() - expected.bottom()) <= 1;
}

QByteArray head(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// The main window with a 200 x 100 black picture selected in pane 2.
struct PictureInPaneTwo {
    TwoDrives drives;
    TForm2 form {*service, drives.table};

    PictureInPaneTwo()
    {
        QImage black(200, 100, QImage::Format_RGB32);
        black.fill(Qt::black);
        drives.dir.makeImage(QStringLiteral("A/two.bmp"), black);
        form.repert_list2->setDirectory(drives.a);
        TFileListBox &list = *form.filtre_rep2;
        list.update();
        for (int i = 0; i < list.count(); ++i) {
            if (list.item(i) == QLatin1String("two.bmp")) {
                list.setItemIndex(i);
                list.setSelected(i, true);
            }
        }
        form.Image2->picture().loadFromFile(drives.onA(QStringLiteral("two.bmp")));
    }
};

// Answers what "Print Picture" opens: in the preview it presses the print button, confirms the
// print dialog as it proposes the printer, answers an error box with OK and then closes the
// preview. Notes whether the print dialog came. The dialog asks for `copies` copies.
class PrintFromThePreview {
public:
    explicit PrintFromThePreview(int copies = 1)
        : m_copies(copies)
        , m_answer([this](QWidget *modal) { answer(modal); }, 3)
    { }
    bool printDialogSeen = false;
    QStringList errors;

private:
    void answer(QWidget *modal)
    {
        if (auto *preview = qobject_cast<TPreviewForm *>(modal)) {
            // Pressed once the preview's own showing runs, so that the dialogs it opens come next.
            QTimer::singleShot(0, preview, [preview] {
                preview->PrintButton->click();
                preview->close();
            });
        } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            printDialogSeen = true;
            if (auto *copies = dialog->findChild<QSpinBox *>(QStringLiteral("copies")))
                copies->setValue(m_copies);
            dialog->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors << box->text();
            box->accept();
        }
    }

    int m_copies;
    ModalAnswerer m_answer;
};

// Answers "Print Picture" as a user who makes choices on the way: in the preview the page setup,
// when a paper is to be chosen there, then the print button; in the print dialog the paper of the
// printer's properties and the PDF entry, when asked for, then its print button. Notes the file the
// dialog proposes for the PDF entry and the texts of every message box, which it answers with OK.
class PrintWithChoices {
public:
    // The paper chosen in the page setup, by the name it shows there; empty: the page setup is not
    // opened.
    QString pageSetupPaper;
    // The paper chosen in the print dialog's properties; none: they are not opened.
    std::optional<QPageSize::PageSizeId> dialogPaper;
    // The print dialog's PDF entry is chosen.
    bool choosePdfEntry = false;

    QString proposedFile;
    QString dialogPrinter;
    // The paper the print dialog's properties showed when they opened.
    QString propertiesOpenedOn;
    QStringList errors;

    PrintWithChoices()
        : m_answer([this](QWidget *modal) { answer(modal); }, 8)
    { }

private:
    // The entry of `paper` in the properties' list, by the size it holds or else by its name.
    static int indexOf(const QComboBox &combo, QPageSize::PageSizeId paper)
    {
        for (int i = 0; i < combo.count(); ++i) {
            const QVariant data = combo.itemData(i);
            if (data.canConvert<QPageSize>() && data.value<QPageSize>().id() == paper)
                return i;
        }
        return combo.findText(QPageSize(paper).name());
    }

    // The dialog's own OK button, not that of a dialog it holds.
    static void pressOk(QWidget *dialog)
    {
        for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
            if (box->window() == dialog && box->button(QDialogButtonBox::Ok)) {
                box->button(QDialogButtonBox::Ok)->click();
                return;
            }
    }

    void answer(QWidget *modal)
    {
        QPointer<QWidget> target(modal);
        if (auto *preview = qobject_cast<TPreviewForm *>(modal)) {
            // The preview is the active modal again once the page setup it opened hides: on a loaded
            // machine the answerer can see it there before the print starts, and it is answered once.
            if (m_previewAnswered)
                return;
            m_previewAnswered = true;
            QTimer::singleShot(0, preview, [this, preview] {
                if (!pageSetupPaper.isEmpty())
                    preview->SpeedButton1->click();
                preview->PrintButton->click();
                preview->close();
            });
        } else if (modal->objectName() == QLatin1String("PageSetupDialog")) {
            QTimer::singleShot(0, modal, [this, target] {
                auto *paper = target->findChild<QComboBox *>(QStringLiteral("Paper"));
                paper->setCurrentIndex(paper->findText(pageSetupPaper));
                pressOk(target);
            });
        } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            // Seen again, it refused its print button (a message box said why): it is cancelled.
            if (m_dialogsAnswered.contains(dialog)) {
                dialog->reject();
                return;
            }
            m_dialogsAnswered << dialog;
            QTimer::singleShot(0, dialog, [this, dialog] {
                auto *printersBox = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
                if (choosePdfEntry)
                    printersBox->setCurrentIndex(printersBox->count() - 1);
                dialogPrinter = printersBox->currentText();
                proposedFile = dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->text();
                if (dialogPaper)
                    dialog->findChild<QPushButton *>(QStringLiteral("properties"))->click();
                pressOk(dialog);
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errors << box->text();
            box->accept();
        } else if (auto *sizes = modal->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))) {
            // The print dialog's properties.
            QTimer::singleShot(0, modal, [this, target, sizes] {
                propertiesOpenedOn = sizes->currentText();
                sizes->setCurrentIndex(indexOf(*sizes, *dialogPaper));
                pressOk(target);
            });
        }
    }

    QList<QPointer<QPrintDialog>> m_dialogsAnswered;
    bool m_previewAnswered = false;
    ModalAnswerer m_answer;
};

// A test process started where the print server has a default queue, as on a machine whose own
// server has one: it asks for the system's printers and prints on the current one. Its shared test
// start must have pointed it away from that server before, so that it lists the PDF printer alone,
// knows no default queue and prints into its own file.
int printAsATestProcess()
{
    Printers printers;
    const QString defaultQueue = QPrinterInfo::defaultPrinterName();
    std::printf("listed: %s; default: %s\n", qPrintable(printers.printers().join(QStringLiteral(", "))),
        qPrintable(defaultQueue));
    try {
        printers.beginDoc(QStringLiteral("stray"));
        printers.canvas().fillRect(QRect(10, 10, 200, 100), Qt::black);
        printers.endDoc();
    } catch (const Exception &error) {
        std::printf("print failed: %s\n", qPrintable(error.message()));
        return 1;
    }
    return printers.printers() == QStringList {Printers::pdfPrinterName()} && defaultQueue.isEmpty() ? 0 : 1;
}

const TestMain::Child testProcess("print-as-a-test-process", &printAsATestProcess);

} // namespace

class TestCupsQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { service.reset(); }

    void queueIsListedBesideThePdfPrinter()
    {
        const QString output = server->path(QStringLiteral("listed.prn"));
        const int index = currentQueue(QStringLiteral("listed"), output);
        QVERIFY2(index >= 0, qPrintable(server->failure()));
        Printers &printers = *service;
        QCOMPARE(printers.printers().constLast(), Printers::pdfPrinterName());
        QVERIFY(!printers.isPdfPrinter(index));
        QCOMPARE(printers.printerIndex(), index);
        QCOMPARE(printers.printerName(), QStringLiteral("listed"));

        // A4 less the queue's unprintable edges, in the printer's own pixels.
        const int dpi = printers.resolution();
        QVERIFY2(dpi >= 300, qPrintable(QString::number(dpi)));
        QVERIFY(qAbs(printers.pageWidth() - pixels(595 - LeftEdge - RightEdge, dpi)) <= 1);
        QVERIFY(qAbs(printers.pageHeight() - pixels(842 - TopEdge - BottomEdge, dpi)) <= 1);
        const QMarginsF edges = printers.minimumMarginsMillimetres(printers.current());
        QVERIFY(qAbs(edges.left() - LeftEdge * 25.4 / 72) < 0.1);
        QVERIFY(qAbs(edges.top() - TopEdge * 25.4 / 72) < 0.1);

        // The paper comes from the page setup, not from the queue. On landscape paper the
        // unprintable edges turn with the page, a quarter counter-clockwise: the paper's left
        // edge is the page's top, its bottom the page's left.
        printers.setCurrent({index, {QPageSize(QPageSize::A4), QPageLayout::Landscape}});
        QVERIFY(qAbs(printers.pageWidth() - pixels(842 - TopEdge - BottomEdge, dpi)) <= 1);
        QVERIFY(qAbs(printers.pageHeight() - pixels(595 - LeftEdge - RightEdge, dpi)) <= 1);
        const QMarginsF turned = printers.minimumMarginsMillimetres(printers.current());
        QVERIFY(qAbs(turned.left() - BottomEdge * 25.4 / 72) < 0.1);
        QVERIFY(qAbs(turned.top() - LeftEdge * 25.4 / 72) < 0.1);
        QVERIFY(qAbs(turned.right() - TopEdge * 25.4 / 72) < 0.1);
        QVERIFY(qAbs(turned.bottom() - RightEdge * 25.4 / 72) < 0.1);
        QVERIFY(!QFile::exists(output));
    }

    void printPictureReachesTheQueue()
    {
        const QString output = server->path(QStringLiteral("office.prn"));
        QVERIFY2(currentQueue(QStringLiteral("office"), output) >= 0, qPrintable(server->failure()));
        const int dpi = (*service).resolution();
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        PrintFromThePreview answers;
        QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(JobWait::ended(window.form));
        QVERIFY(answers.printDialogSeen);
        QCOMPARE(answers.errors, QStringList());
        QVERIFY(!(*service).printing());

        // The job ends on the server, and its file device holds the page as PDF.
        QTRY_COMPARE_WITH_TIMEOUT(server->completedJobs().size(), before.size() + 1, 60000);
        QCOMPARE(server->pendingJobs(QStringLiteral("office")), QStringList());
        QVERIFY2(QFileInfo(output).size() > 0, qPrintable(server->log()));
        QCOMPARE(head(output, 5), QByteArray("%PDF-"));
        QCOMPARE(PdfPages::pageCount(output), 1);
        // The picture at (10, 10) of the printable area, 200 x 100 of the printer's pixels.
        const QPoint corner(pixels(LeftEdge, dpi), pixels(TopEdge, dpi));
        const QImage page = PdfPages::render(output, dpi, QRect(0, 0, corner.x() + 400, corner.y() + 300));
        QVERIFY(!page.isNull());
        QVERIFY2(within1(PdfPages::inkBox(page), QRect(corner + QPoint(10, 10), QSize(200, 100))),
            qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                           .arg(PdfPages::inkBox(page).x())
                           .arg(PdfPages::inkBox(page).y())
                           .arg(PdfPages::inkBox(page).width())
                           .arg(PdfPages::inkBox(page).height())));
        // No job file is left behind.
        QCOMPARE(QDir::temp().entryList({QStringLiteral("brindlewick-job-*")}, QDir::Files), QStringList());
    }

    // The copies asked for in the print dialog reach the server, which makes them.
    void printDialogCopiesReachTheQueue()
    {
        const QString output = server->path(QStringLiteral("copies.prn"));
        QVERIFY2(currentQueue(QStringLiteral("copies"), output) >= 0, qPrintable(server->failure()));
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        PrintFromThePreview answers(2);
        QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(JobWait::ended(window.form));
        QVERIFY(answers.printDialogSeen);
        QCOMPARE(answers.errors, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(server->completedJobs().size(), before.size() + 1, 60000);
        QCOMPARE(PdfPages::pageCount(output), 2);
        // The copies were for that print.
        QCOMPARE(service->settings().copies, 1);
    }

    // A landscape page comes out turned onto the paper as the queue's filters turn it: the
    // picture at (10, 10) of the printable area lies at the printable corner of the paper that
    // the page's top-left corner goes to, and nowhere near an unprintable edge.
    void landscapePageLandsInsideThePaperEdges()
    {
        const QString output = server->path(QStringLiteral("wide.prn"));
        const int index = currentQueue(QStringLiteral("wide"), output);
        QVERIFY2(index >= 0, qPrintable(server->failure()));
        (*service).setCurrent({index, {QPageSize(QPageSize::A4), QPageLayout::Landscape}});
        const int dpi = (*service).resolution();
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        PrintFromThePreview answers;
        QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(JobWait::ended(window.form));
        QCOMPARE(answers.errors, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(server->completedJobs().size(), before.size() + 1, 60000);
        QCOMPARE(PdfPages::pageCount(output), 1);
        // Portrait paper, seen whole at one pixel per point.
        const QImage paper = PdfPages::render(output, 72);
        QCOMPARE(paper.size(), QSize(595, 842));
        // The page's top-left corner at the paper's bottom-left, its top along the paper's left
        // edge: the 200 x 100 picture stands 100 wide and 200 high, in the printer's pixels.
        const QRect area(0, pixels(842, dpi) - 1200, 1000, 1200);
        const QImage corner = PdfPages::render(output, dpi, area);
        QVERIFY(!corner.isNull());
        const QRect ink = PdfPages::inkBox(corner).translated(area.topLeft());
        const QRect expected(
            QPoint(pixels(LeftEdge, dpi) + 10, pixels(842 - BottomEdge, dpi) - 10 - 200), QSize(100, 200));
        const QRect inkPoints = PdfPages::inkBox(paper);
        QVERIFY2(within1(ink, expected),
            qPrintable(QStringLiteral("ink at %1,%2 %3x%4; on the whole paper at %5,%6 %7x%8 points")
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())
                           .arg(inkPoints.x())
                           .arg(inkPoints.y())
                           .arg(inkPoints.width())
                           .arg(inkPoints.height())));
    }

    // "Print Form" goes through the same job: the window's picture reaches the queue.
    void printFormReachesTheQueue()
    {
        const QString output = server->path(QStringLiteral("forms.prn"));
        QVERIFY2(currentQueue(QStringLiteral("forms"), output) >= 0, qPrintable(server->failure()));
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        window.form.resize(628, 439);
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        QTest::keyClick(window.form.filtre_rep2, Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(server->completedJobs().size(), before.size() + 1, 60000);
        QCOMPARE(head(output, 5), QByteArray("%PDF-"));
        // The window at its size on the screen, from the printable area's corner.
        const int dpi = window.form.logicalDpiX();
        const QImage page = PdfPages::render(output, dpi);
        QVERIFY(!page.isNull());
        const QRect marked = PdfPages::markedBox(page);
        const QRect expected(QPoint(pixels(LeftEdge, dpi), pixels(TopEdge, dpi)), QSize(628, 439));
        QVERIFY2(qAbs(marked.left() - expected.left()) <= 2 && qAbs(marked.top() - expected.top()) <= 2
                && qAbs(marked.right() - expected.right()) <= 2
                && qAbs(marked.bottom() - expected.bottom()) <= 2,
            qPrintable(QStringLiteral("marked %1,%2 %3x%4")
                           .arg(marked.x())
                           .arg(marked.y())
                           .arg(marked.width())
                           .arg(marked.height())));
    }

    void refusingQueueGivesTheErrorBox_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("refusing jobs") << QStringLiteral("refusing") << QStringLiteral("cupsreject")
                                       << QStringLiteral("L'imprimante « refusing » refuse les travaux "
                                                         "d'impression.");
        QTest::newRow("stopped") << QStringLiteral("stopped") << QStringLiteral("cupsdisable")
                                 << QStringLiteral("L'imprimante « stopped » est arrêtée.");
    }

    void refusingQueueGivesTheErrorBox()
    {
        QFETCH(QString, queue);
        QFETCH(QString, command);
        QFETCH(QString, message);
        const QString output = server->path(queue + QStringLiteral(".prn"));
        QVERIFY2(currentQueue(queue, output) >= 0, qPrintable(server->failure()));
        QVERIFY2(server->run(command, {queue}), qPrintable(server->failure()));
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        PrintFromThePreview answers;
        QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(JobWait::ended(window.form));
        QVERIFY(answers.printDialogSeen);
        QTRY_COMPARE(answers.errors, QStringList {message});
        QVERIFY(!(*service).printing());
        QCOMPARE(server->pendingJobs(queue), QStringList());
        QCOMPARE(server->completedJobs(), before);
        QVERIFY(!QFile::exists(output));
    }

    // The queue may start refusing while the page is drawn: the server's answer at the
    // hand-over decides, and the job is not reported as printed.
    void refusalAtTheHandOverIsAnError()
    {
        const QString output = server->path(QStringLiteral("late.prn"));
        QVERIFY2(currentQueue(QStringLiteral("late"), output) >= 0, qPrintable(server->failure()));
        Printers &printers = *service;
        printers.beginDoc(QStringLiteral("late"));
        printers.canvas().fillRect(QRect(10, 10, 200, 100), Qt::black);
        QVERIFY2(server->run(QStringLiteral("cupsreject"), {QStringLiteral("late")}),
            qPrintable(server->failure()));
        QString message;
        try {
            printers.endDoc();
        } catch (const EPrinter &error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("L'imprimante « late » a refusé l'impression : ")),
            qPrintable(message));
        QVERIFY(!printers.printing());
        QCOMPARE(server->pendingJobs(QStringLiteral("late")), QStringList());
        QVERIFY(!QFile::exists(output));
        QCOMPARE(QDir::temp().entryList({QStringLiteral("brindlewick-job-*")}, QDir::Files), QStringList());
    }

    // The PDF printer stays current in the print dialog and in the printer setup whatever queue the
    // machine has, and choosing its entry in the print dialog proposes its own next file: its print
    // writes that file and sends the queue nothing.
    void pdfPrinterPrintsIntoItsFile_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("print dialog as proposed") << QStringLiteral("print");
        QTest::newRow("printer setup as proposed, then Print Form") << QStringLiteral("setup");
        QTest::newRow("PDF entry chosen in the print dialog, then a print as proposed")
            << QStringLiteral("entry");
    }

    void pdfPrinterPrintsIntoItsFile()
    {
        QFETCH(QString, route);
        const QString output = server->path(QStringLiteral("bystander.prn"));
        QVERIFY2(currentQueue(QStringLiteral("bystander"), output) >= 0, qPrintable(server->failure()));
        Printers &printers = *service;
        const QString pdf = server->path(route + QStringLiteral(".pdf"));
        printers.setPdfOutputFile(pdf);
        if (route != QLatin1String("entry"))
            printers.setPrinterIndex(int(printers.printers().size()) - 1);
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        auto answers = std::make_unique<PrintWithChoices>();
        answers->choosePdfEntry = route == QLatin1String("entry");
        if (route == QLatin1String("setup")) {
            window.form.resize(628, 439);
            window.form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window.form));
            QTest::keyClick(window.form.filtre_rep2, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(printers.printerName(), Printers::pdfPrinterName());
            QTest::keyClick(window.form.filtre_rep2, Qt::Key_P, Qt::ControlModifier);
        } else {
            QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        }
        QVERIFY(JobWait::ended(window.form));
        QCOMPARE(answers->errors, QStringList());
        QCOMPARE(answers->dialogPrinter, QPrintDialog::tr("Print to File (PDF)"));
        QCOMPARE(answers->proposedFile, pdf);
        QCOMPARE(printers.printerName(), Printers::pdfPrinterName());
        QCOMPARE(printers.lastPdfFile(), pdf);
        QCOMPARE(head(pdf, 5), QByteArray("%PDF-"));
        if (route == QLatin1String("entry")) {
            // The next print opens on the PDF printer chosen last, with the free name beside its file.
            const QString next = server->path(QStringLiteral("entry-2.pdf"));
            answers.reset();
            PrintWithChoices again;
            QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
            QVERIFY(JobWait::ended(window.form));
            QCOMPARE(again.errors, QStringList());
            QCOMPARE(again.dialogPrinter, QPrintDialog::tr("Print to File (PDF)"));
            QCOMPARE(again.proposedFile, next);
            QCOMPARE(printers.lastPdfFile(), next);
            QCOMPARE(head(next, 5), QByteArray("%PDF-"));
        }
        QCOMPARE(server->pendingJobs(QStringLiteral("bystander")), QStringList());
        QCOMPARE(server->completedJobs(), before);
        QVERIFY(!QFile::exists(output));
    }

    // The paper chosen last, in the page setup or in the print dialog, is the paper the queue
    // receives, whatever the queue's own default.
    void paperChosenLastReachesTheQueue_data()
    {
        QTest::addColumn<QString>("queueDefault");
        QTest::addColumn<int>("pageSetupPaper"); // -1: the page setup is not opened
        QTest::addColumn<int>("dialogPaper"); // -1: the dialog's properties are not opened
        QTest::addColumn<QSize>("paper"); // in points
        QTest::newRow("A4 in the page setup, queue on Letter")
            << QStringLiteral("Letter") << int(QPageSize::A4) << -1 << QSize(595, 842);
        QTest::newRow("Letter in the page setup, queue on A4")
            << QStringLiteral("A4") << int(QPageSize::Letter) << -1 << QSize(612, 792);
        QTest::newRow("A4 in the page setup, then Letter in the dialog")
            << QStringLiteral("A4") << int(QPageSize::A4) << int(QPageSize::Letter) << QSize(612, 792);
        QTest::newRow("A4 in the page setup, then the queue's own Letter in the dialog")
            << QStringLiteral("Letter") << int(QPageSize::A4) << int(QPageSize::Letter) << QSize(612, 792);
    }

    void paperChosenLastReachesTheQueue()
    {
        QFETCH(QString, queueDefault);
        QFETCH(int, pageSetupPaper);
        QFETCH(int, dialogPaper);
        QFETCH(QSize, paper);
        static int number = 0;
        const QString queue = QStringLiteral("paper%1").arg(++number);
        const QString output = server->path(queue + QStringLiteral(".prn"));
        QVERIFY2(server->addQueue(queue, output, queueDefault), qPrintable(server->failure()));
        service = std::make_unique<Printers>();
        const int index = int(service->printers().indexOf(queue));
        QVERIFY(index >= 0);
        service->setCurrent({index, {QPageSize(QPageSize::A5), QPageLayout::Portrait}});
        const QList<int> before = server->completedJobs();
        PictureInPaneTwo window;
        PrintWithChoices answers;
        for (const QPageSize &offered : service->pageSizes(index))
            if (offered.id() == pageSetupPaper)
                answers.pageSetupPaper = offered.name();
        QVERIFY(pageSetupPaper < 0 || !answers.pageSetupPaper.isEmpty());
        if (dialogPaper >= 0)
            answers.dialogPaper = QPageSize::PageSizeId(dialogPaper);
        QTest::keyClick(window.form.filtre_rep2, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(JobWait::ended(window.form));
        QVERIFY2(answers.errors.isEmpty(), qPrintable(answers.errors.join(QStringLiteral(" | "))));
        QCOMPARE(answers.dialogPrinter, queue);
        // The properties open on the paper of the page setup, not on the queue's.
        if (dialogPaper >= 0)
            QCOMPARE(answers.propertiesOpenedOn, answers.pageSetupPaper);
        QTRY_COMPARE_WITH_TIMEOUT(server->completedJobs().size(), before.size() + 1, 60000);
        QCOMPARE(PdfPages::render(output, 72).size(), paper);
        // It stays the current paper, for the preview and the next print.
        QCOMPARE(service->settings().pageSize.sizePoints(), paper);
    }

    // The shared test start keeps every suite away from the machine's print server: here this
    // suite's own server stands for it, with a default queue, and the process started under it
    // sends that queue nothing.
    void aTestProcessNeverReachesTheMachinesServer()
    {
        const QString output = server->path(QStringLiteral("machine.prn"));
        QVERIFY2(server->addQueue(QStringLiteral("machine"), output), qPrintable(server->failure()));
        const auto removeQueue = qScopeGuard([] {
            server->run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("machine")});
        });
        QVERIFY2(server->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("machine")}),
            qPrintable(server->failure()));
        const QList<int> before = server->completedJobs();
        QProcess child; // its environment names this suite's server, as a machine's would
        int exitCode = -1;
        const QString childOutput = ChildRun::finish(child, QCoreApplication::applicationFilePath(),
            TestMain::childArguments("print-as-a-test-process"), 120000, exitCode);
        QVERIFY2(exitCode == 0, qPrintable(childOutput));
        QCOMPARE(server->pendingJobs(QStringLiteral("machine")), QStringList());
        QCOMPARE(server->completedJobs(), before);
        QVERIFY(!QFile::exists(output));
    }

    // Everything above once more as an ordinary user, with a server of that user's own.
    void printsAsAnOrdinaryUser()
    {
        if (!NobodyRun::isRoot())
            QSKIP("already running as an ordinary user");
        NobodyRun::verifyAsNobody({QStringLiteral("queueIsListedBesideThePdfPrinter"),
            QStringLiteral("printPictureReachesTheQueue"), QStringLiteral("printFormReachesTheQueue"),
            QStringLiteral("refusingQueueGivesTheErrorBox"),
            QStringLiteral("refusalAtTheHandOverIsAnError")});
    }
};

int main(int argc, char **argv)
{
    TestMain::prepareEnvironment();
    QApplication app(argc, argv);
    TestMain::prepareApplication(app);
    if (const int childStatus = TestMain::runChild(argc, argv); childStatus >= 0)
        return childStatus;
    // Before anything asks CUPS: the library keeps the first server it is pointed at.
    PrivateCups cups;
    if (!cups.ready()) {
        std::fprintf(stderr, "no print server: %s\n", qPrintable(cups.failure()));
        return 1;
    }
    server = &cups;
    TestCupsQueue suite;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_cupsqueue.moc"
