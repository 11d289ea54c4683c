// The printer service: its list with the PDF printer, the current printer and its
// settings, the printable area, jobs written to the PDF printer and read back,
// and its own error when there is no printer at all.

#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/PdfPages.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtTest>

namespace {

using namespace TestFiles;

int pixels(double millimetres, int dpi)
{
    return qRound(millimetres / 25.4 * dpi);
}

} // namespace

class TestPrinters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Printers::instance().replaceForTesting(QStringList {}, true);
        Printers::instance().setPdfOutputFile(m_dir.path(QStringLiteral("out.pdf")));
    }

    void cleanupTestCase() { Printers::instance().replaceForTesting(std::nullopt, true); }

    void listsThePdfPrinterAfterTheQueues()
    {
        Printers &printers = Printers::instance();
        QCOMPARE(printers.printers(), QStringList {Printers::pdfPrinterName()});
        QCOMPARE(printers.printerIndex(), 0);
        QCOMPARE(printers.printerName(), Printers::pdfPrinterName());

        printers.replaceForTesting(QStringList {QStringLiteral("office"), QStringLiteral("lab")}, true);
        QCOMPARE(printers.printers(),
            (QStringList {QStringLiteral("office"), QStringLiteral("lab"), Printers::pdfPrinterName()}));
        QVERIFY(printers.isPdfPrinter(2));
        QVERIFY(!printers.isPdfPrinter(0));
        printers.setPrinterIndex(1);
        QCOMPARE(printers.printerName(), QStringLiteral("lab"));
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.setPrinterIndex(3));
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.setPrinterIndex(-1));
        QCOMPARE(printers.printerIndex(), 1);
    }

    void noPrinterAtAllIsAnError()
    {
        Printers &printers = Printers::instance();
        printers.replaceForTesting(QStringList {}, false);
        QCOMPARE(printers.printerIndex(), -1);
        QVERIFY(printers.printers().isEmpty());
        for (const auto &ask : std::initializer_list<std::function<void()>> {[&] { printers.printerName(); },
                 [&] { printers.pageWidth(); }, [&] { printers.pageHeight(); },
                 [&] { printers.beginDoc(); }}) {
            const auto error = errorFrom<EPrinter>([&] { ask(); });
            QVERIFY2(error, "no error without a printer");
            QCOMPARE(error->message(), QStringLiteral("Aucune imprimante n'est installée"));
        }
        QVERIFY(!printers.printing());
    }

    void printableAreaFollowsPaperAndOrientation_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<double>("heightMm");
        QTest::newRow("A4 portrait") << int(QPageSize::A4) << false << 210.0 << 297.0;
        QTest::newRow("A4 landscape") << int(QPageSize::A4) << true << 297.0 << 210.0;
        QTest::newRow("Letter portrait") << int(QPageSize::Letter) << false << 215.9 << 279.4;
        QTest::newRow("A5 landscape") << int(QPageSize::A5) << true << 210.0 << 148.0;
    }

    void printableAreaFollowsPaperAndOrientation()
    {
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        QFETCH(double, widthMm);
        QFETCH(double, heightMm);
        Printers &printers = Printers::instance();
        printers.setCurrent({printers.printerIndex(),
            {QPageSize(QPageSize::PageSizeId(paper)),
                landscape ? QPageLayout::Landscape : QPageLayout::Portrait}});
        // High resolution: the PDF printer's 1200 dots per inch.
        QCOMPARE(printers.resolution(), 1200);
        // The whole sheet (the PDF printer reaches every edge), within the paper's whole points.
        QSize expected = QPageSize(QPageSize::PageSizeId(paper)).sizePixels(1200);
        if (landscape)
            expected.transpose();
        QCOMPARE(QSize(printers.pageWidth(), printers.pageHeight()), expected);
        QVERIFY(qAbs(printers.pageWidth() - pixels(widthMm, 1200)) <= 12);
        QVERIFY(qAbs(printers.pageHeight() - pixels(heightMm, 1200)) <= 12);
    }

    void jobLandsOnThePage()
    {
        Printers &printers = Printers::instance();
        const QString pdf = m_dir.path(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        printers.beginDoc();
        QVERIFY(printers.printing());
        printers.canvas().fillRect(QRect(10, 10, 200, 100), Qt::black);
        // Nothing under the file's name before the job ends.
        QVERIFY(!QFile::exists(pdf));
        printers.endDoc();
        QVERIFY(!printers.printing());
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(filesIn(m_dir.path()), QStringList {QStringLiteral("out.pdf")});
        QCOMPARE(PdfPages::pageCount(pdf), 1);
        // Device pixels of the printer are pixels of a 1200 dpi rendering, from the page's corner.
        const QImage corner = PdfPages::render(pdf, 1200, QRect(0, 0, 400, 300));
        QVERIFY(!corner.isNull());
        QCOMPARE(PdfPages::inkBox(corner), QRect(10, 10, 200, 100));
    }

    void abortedJobLeavesNoFile()
    {
        Printers &printers = Printers::instance();
        const QString pdf = m_dir.path(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.abort();
        QVERIFY(!printers.printing());
        QVERIFY(filesIn(m_dir.path()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.endDoc());
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.canvas());
    }

    void aJobReplacesAnEarlierFileWhole()
    {
        Printers &printers = Printers::instance();
        const QString pdf = m_dir.makeFile(QStringLiteral("out.pdf"), "earlier");
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.endDoc();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        QCOMPARE(filesIn(m_dir.path()), QStringList {QStringLiteral("out.pdf")});
    }

    void readOnlyFileIsNotReplaced()
    {
        Printers &printers = Printers::instance();
        const QString pdf = m_dir.makeFile(QStringLiteral("out.pdf"), "keep me");
        QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QVERIFY_THROWS_EXCEPTION(EFCreateError, printers.beginDoc());
        QVERIFY(!printers.printing());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(pdf);
    }

    void missingFolderIsAnError()
    {
        Printers &printers = Printers::instance();
        printers.setPdfOutputFile(m_dir.path(QStringLiteral("missing/out.pdf")));
        QVERIFY_THROWS_EXCEPTION(EFCreateError, printers.beginDoc());
        QVERIFY(!printers.printing());
    }

    void secondJobWhilePrintingIsRefused()
    {
        Printers &printers = Printers::instance();
        printers.beginDoc();
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.beginDoc());
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.setPrinterIndex(0));
        printers.abort();
        QFile::remove(m_dir.path(QStringLiteral("out.pdf")));
    }

    void twoPageJob()
    {
        Printers &printers = Printers::instance();
        const QString pdf = m_dir.path(QStringLiteral("out.pdf"));
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.newPage();
        printers.canvas().fillRect(QRect(100, 100, 50, 50), Qt::black);
        printers.endDoc();
        QCOMPARE(PdfPages::pageCount(pdf), 2);
        QCOMPARE(
            PdfPages::inkBox(PdfPages::render(pdf, 1200, QRect(0, 0, 300, 300), 2)), QRect(100, 100, 50, 50));
        QFile::remove(pdf);
    }

private:
    TestDir m_dir;
};

BRINDLEWICK_TEST_MAIN(TestPrinters)
#include "tst_printers.moc"
