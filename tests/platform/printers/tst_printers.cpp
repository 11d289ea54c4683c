// The printer service: its list with the PDF printer, the current printer and its
// settings, the printable area, jobs written to the PDF printer and read back (never
// over a file without asking, with the user's file mode, whole or not at all on a
// full disk), and its own error when there is no printer at all.

#include "platform/desktop/JobRunner.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/PdfPages.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace TestFiles;

// An inch is 25.4 mm, so A4's 210 mm at 1200 dpi gives 210 / 25.4 * 1200 = 9921.26, rounded to
// 9921.
int pixels(double millimetres, int dpi)
{
    return qRound(millimetres / 25.4 * dpi);
}

// A picture that no compression makes small: a PDF of it needs about its own size on disk.
QImage noise(int side)
{
    // RGB32 takes three bytes of random colour per pixel, so a side of 1000 holds about 3 MB that
    // cannot be squeezed.
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed makes the same picture on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// The message of the error that `action` raises; empty when it raises none.
template<class Action> QString refusalOf(Action &&action)
{
    const auto error = errorFrom<Exception>(std::forward<Action>(action));
    return error ? error->message() : QString();
}

} // namespace

class TestPrinters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no queues the PDF printer is the whole list, at index 0, and is the current one.
    // Starting anew also drops the paper, output file and open job of the test before.
    void init() { use(QStringList {}, true); }

    void listsThePdfPrinterAfterTheQueues()
    {
        QCOMPARE(m_printers->printers(), QStringList {Printers::pdfPrinterName()});
        QCOMPARE(m_printers->printerIndex(), 0);
        QCOMPARE(m_printers->printerName(), Printers::pdfPrinterName());

        // This call destroys the service checked above; from here on only the new reference is
        // valid.
        Printers &printers = use(QStringList {QStringLiteral("office"), QStringLiteral("lab")}, true);
        QCOMPARE(printers.printers(),
            (QStringList {QStringLiteral("office"), QStringLiteral("lab"), Printers::pdfPrinterName()}));
        // The queues keep their order and the PDF printer follows them, so with two queues it sits
        // at index 2.
        QVERIFY(printers.isPdfPrinter(2));
        QVERIFY(!printers.isPdfPrinter(0));
        printers.setPrinterIndex(1);
        QCOMPARE(printers.printerName(), QStringLiteral("lab"));
        // Valid indexes here are 0 to 2, so 3 and -1 are the nearest wrong ones on each side. The
        // refused calls must leave the choice at 1, which the last check confirms.
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.setPrinterIndex(3));
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.setPrinterIndex(-1));
        QCOMPARE(printers.printerIndex(), 1);
    }

    void noPrinterAtAllIsAnError()
    {
        Printers &printers = use(QStringList {}, false);
        QCOMPARE(printers.printerIndex(), -1);
        QVERIFY(printers.printers().isEmpty());
        // std::function gives the four lambdas, each of its own type, one common type to loop
        // over. Questions about the printer and the start of a job must fail alike, with the same
        // message.
        for (const auto &ask : std::initializer_list<std::function<void()>> {[&] { printers.printerName(); },
                 [&] { printers.pageWidth(); }, [&] { printers.pageHeight(); },
                 [&] { printers.beginDoc(); }}) {
            const auto error = errorFrom<EPrinter>([&] { ask(); });
            QVERIFY2(error, "no error without a printer");
            QCOMPARE(error->message(), QStringLiteral("Aucune imprimante n'est installée"));
        }
        // The refused beginDoc() must not leave a job half open.
        QVERIFY(!printers.printing());
    }

    // The sizes are those of the sheet as turned: A5 is 148 x 210 mm, so its landscape row gives a
    // width of 210 and a height of 148.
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

    // The expected size comes from two sources: Qt's own page table, matched exactly, and the
    // paper's nominal millimetres, matched within a tolerance.
    void printableAreaFollowsPaperAndOrientation()
    {
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        QFETCH(double, widthMm);
        QFETCH(double, heightMm);
        Printers &printers = *m_printers;
        // Printer and page settings are set in one call, so the current index is passed back to
        // keep the same printer.
        printers.setCurrent({printers.printerIndex(),
            {QPageSize(QPageSize::PageSizeId(paper)),
                landscape ? QPageLayout::Landscape : QPageLayout::Portrait}});
        // High resolution: the PDF printer's 1200 dots per inch.
        QCOMPARE(printers.resolution(), 1200);
        // The whole sheet (the PDF printer reaches every edge), within the paper's whole points.
        QSize expected = QPageSize(QPageSize::PageSizeId(paper)).sizePixels(1200);
        // sizePixels() knows nothing of orientation and gives the portrait size, so width and
        // height are swapped for landscape.
        if (landscape)
            expected.transpose();
        QCOMPARE(QSize(printers.pageWidth(), printers.pageHeight()), expected);
        // A point is 1200 / 72 = 16.67 pixels, so rounding the paper to whole points moves a side
        // by up to about 8.3 pixels. For A4, 595 points give 9917 pixels against 9921 from the
        // millimetres; 12 leaves room for that but not for a margin.
        QVERIFY(qAbs(printers.pageWidth() - pixels(widthMm, 1200)) <= 12);
        QVERIFY(qAbs(printers.pageHeight() - pixels(heightMm, 1200)) <= 12);
    }

    // Follows one job from beginDoc() to endDoc(), then reads the file back to check both that it
    // appeared only at the end and that the drawing kept its place and size.
    void jobLandsOnThePage()
    {
        Printers &printers = *m_printers;
        const QString pdf = m_dir.path(QStringLiteral("out.pdf"));
        // A file left by an earlier test would fail the check made during the job, and a taken
        // name could send the job to out-2.pdf.
        QFile::remove(pdf);
        printers.beginDoc();
        QVERIFY(printers.printing());
        printers.canvas().fillRect(QRect(10, 10, 200, 100), Qt::black);
        // Nothing under the file's name before the job ends.
        QVERIFY(!QFile::exists(pdf));
        printers.endDoc();
        QVERIFY(!printers.printing());
        QVERIFY(QFile::exists(pdf));
        // The folder holds the finished file alone, so no working file of the job stays beside it.
        QCOMPARE(filesIn(m_dir.path()), QStringList {QStringLiteral("out.pdf")});
        QCOMPARE(PdfPages::pageCount(pdf), 1);
        // Device pixels of the printer are pixels of a 1200 dpi rendering, from the page's corner.
        const QImage corner = PdfPages::render(pdf, 1200, QRect(0, 0, 400, 300));
        QVERIFY(!corner.isNull());
        // The rendered area is larger than the rectangle on every side, so a shift, a margin or a
        // scale would change the box found.
        QCOMPARE(PdfPages::inkBox(corner), QRect(10, 10, 200, 100));
    }

    // Once aborted, the job is over for good: it leaves nothing in the folder, and both ending it
    // and drawing on it are refused.
    void abortedJobLeavesNoFile()
    {
        Printers &printers = *m_printers;
        const QString pdf = m_dir.path(QStringLiteral("out.pdf"));
        // The folder must be empty at the start, since the check after abort() allows no file at
        // all.
        QFile::remove(pdf);
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.abort();
        QVERIFY(!printers.printing());
        QVERIFY(filesIn(m_dir.path()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.endDoc());
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.canvas());
    }

    void aConfirmedJobReplacesAnEarlierFileWhole()
    {
        Printers &printers = *m_printers;
        const QString pdf = m_dir.makeFile(QStringLiteral("out.pdf"), "earlier");
        // The second argument is the user's consent to replace the file; without it this job would
        // go to out-2.pdf.
        printers.setPdfOutputFile(pdf, true);
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.endDoc();
        // A PDF starts with "%PDF", so this shows that the text "earlier" is gone from the start
        // of the file.
        QVERIFY(contents(pdf).startsWith("%PDF"));
        QCOMPARE(filesIn(m_dir.path()), QStringList {QStringLiteral("out.pdf")});
        QCOMPARE(printers.lastPdfFile(), pdf);
        // The confirmation was for that job: the next one takes a free name.
        QCOMPARE(printers.nextPdfFile(), m_dir.path(QStringLiteral("out-2.pdf")));
        // The folder is shared, so the file is removed to leave the plain name free for later
        // tests.
        QFile::remove(pdf);
    }

    // Numbering starts at 2, and the first free number is taken.
    void anExistingFileIsNeverReplacedWithoutAsking_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("written");
        QTest::newRow("free") << QStringList {} << "out.pdf";
        QTest::newRow("taken") << QStringList {QStringLiteral("out.pdf")} << "out-2.pdf";
        QTest::newRow("taken twice") << QStringList {QStringLiteral("out.pdf"), QStringLiteral("out-2.pdf")}
                                     << "out-3.pdf";
        // With out.pdf and out-3.pdf there, the answer is out-2.pdf: the lowest free number, not
        // one past the highest.
        QTest::newRow("a gap is used")
            << QStringList {QStringLiteral("out.pdf"), QStringLiteral("out-3.pdf")} << "out-2.pdf";
    }

    void anExistingFileIsNeverReplacedWithoutAsking()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, written);
        // A folder of its own keeps the file count at the end exact, whatever other tests left in
        // m_dir.
        TestDir dir;
        for (const QString &name : existing)
            dir.makeFile(name, "keep me");
        Printers &printers = *m_printers;
        printers.setPdfOutputFile(dir.path(QStringLiteral("out.pdf")));
        // The name is known before anything is drawn.
        QCOMPARE(printers.nextPdfFile(), dir.path(written));
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.endDoc();
        QCOMPARE(printers.lastPdfFile(), dir.path(written));
        QVERIFY(contents(dir.path(written)).startsWith("%PDF"));
        // Each earlier file must keep its bytes, and the count below allows exactly one new file.
        for (const QString &name : existing)
            QCOMPARE(contents(dir.path(name)), QByteArray("keep me"));
        QCOMPARE(filesIn(dir.path()).size(), existing.size() + 1);
    }

    // The test removes the Documents folder with all it holds, so it must run with a home folder
    // made for tests.
    void theFileIsInTheDocumentsFolderOrElseTheHomeFolder()
    {
        const QString home = QDir::homePath();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // QVERIFY leaves the test when it fails, so this also stops the removal below from
        // reaching the home folder when both paths are the same.
        QVERIFY(!documents.isEmpty() && documents != home);
        QDir(documents).removeRecursively();
        // A new service is built for each question, with no output file set, so that it has to
        // work out the default path from the folders present at that moment.
        QCOMPARE(Printers(QStringList {}, true).pdfOutputFile(), home + QStringLiteral("/brindlewick.pdf"));
        QVERIFY(QDir().mkpath(documents));
        // The guard removes the folder again even when the comparison after it fails and returns
        // early.
        const auto removeDocuments = qScopeGuard([&] { QDir(documents).removeRecursively(); });
        QCOMPARE(
            Printers(QStringList {}, true).pdfOutputFile(), documents + QStringLiteral("/brindlewick.pdf"));
    }

    // A new file gets the mode the user's umask leaves of read and write for all, as cp gives it.
    void theFileHasTheModeOfTheUsersUmask_data()
    {
        // The octal values give these modes: 022 leaves 0644, 027 leaves 0640 and 002 leaves 0664.
        QTest::addColumn<int>("umask");
        QTest::newRow("022") << 022;
        QTest::newRow("027") << 027;
        QTest::newRow("002") << 002;
    }

    void theFileHasTheModeOfTheUsersUmask()
    {
        QFETCH(int, umask);
        // The fetched variable hides the system function of the same name, hence the leading "::".
        // The umask belongs to the whole process, so the guard puts the old one back on every way
        // out, including a failed check.
        const mode_t saved = ::umask(mode_t(umask));
        const auto restore = qScopeGuard([saved] { ::umask(saved); });
        TestDir dir;
        Printers &printers = *m_printers;
        printers.setPdfOutputFile(dir.path(QStringLiteral("out.pdf")));
        // Nothing is drawn between the two calls: an empty job still writes its file.
        printers.beginDoc();
        printers.endDoc();
        struct stat status { };
        QCOMPARE(::stat(QFile::encodeName(dir.path(QStringLiteral("out.pdf"))).constData(), &status), 0);
        // The mask drops the file type bits from st_mode and keeps the permission, set-id and
        // sticky bits.
        QCOMPARE(int(status.st_mode & 07777), 0666 & ~umask);
    }

    // A small RAM disk that fills up for real, in this child's own mount namespace: the job's error
    // is reported, the earlier file stays as it was and nothing is left beside it.
    void aFullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("confirmed replacement") << true;
        QTest::newRow("new file beside it") << false;
    }

    void aFullDiskKeepsTheEarlierFile()
    {
        // This comes before anything is mounted, so where runsHere() says no, the disk is not
        // touched.
        if (!PrivateMountRun::runsHere())
            return;
        QFETCH(bool, replacing);
        TestDir dir;
        const QString small = dir.makeDir(QStringLiteral("small"));
        // Declared after the folder, so it is destroyed before it. At 256k it holds 262144 bytes.
        const PrivateMountRun::RamDisk disk(small, "256k");
        QVERIFY(disk.isMounted());
        const QString pdf = small + QStringLiteral("/out.pdf");
        {
            // The inner block closes the file, which flushes its 12 bytes to the disk before the
            // job starts.
            QFile earlier(pdf);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("%PDF earlier") == 12);
        }
        Printers &printers = *m_printers;
        // With consent the job aims at out.pdf itself, without it at a free name beside it. Both
        // must fail without leaving a trace.
        printers.setPdfOutputFile(pdf, replacing);
        printers.beginDoc();
        // About 3 MB of noise cannot fit in 256k. Starting and drawing are outside errorFrom(), so
        // the error is expected from endDoc().
        printers.canvas().drawImage(QPoint(0, 0), noise(1000));
        const auto error = errorFrom<EInOutError>([&] { printers.endDoc(); });
        QVERIFY2(error, "the job fitted on a full disk");
        // The system's own error code must come through, so that the user can be told that the
        // disk is full.
        QCOMPARE(error->errorCode(), ENOSPC);
        QVERIFY(!printers.printing());
        QCOMPARE(contents(pdf), QByteArray("%PDF earlier"));
        QCOMPARE(filesIn(small), QStringList {QStringLiteral("out.pdf")});
    }

    // Consent to replace does not override the file's own permissions, and the refusal comes at
    // beginDoc(), before any drawing is done.
    void readOnlyFileIsNotReplaced()
    {
        Printers &printers = *m_printers;
        const QString pdf = m_dir.makeFile(QStringLiteral("out.pdf"), "keep me");
        QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        printers.setPdfOutputFile(pdf, true);
        QVERIFY_THROWS_EXCEPTION(EFCreateError, printers.beginDoc());
        QVERIFY(!printers.printing());
        QCOMPARE(contents(pdf), QByteArray("keep me"));
        // Write permission is restored and the file removed, so that the shared folder is free for
        // later tests.
        QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(pdf);
    }

    // The folder is not created on demand: the error comes at the start of the job and leaves no
    // job open.
    void missingFolderIsAnError()
    {
        Printers &printers = *m_printers;
        printers.setPdfOutputFile(m_dir.path(QStringLiteral("missing/out.pdf")));
        QVERIFY_THROWS_EXCEPTION(EFCreateError, printers.beginDoc());
        QVERIFY(!printers.printing());
    }

    void secondJobWhilePrintingIsRefused()
    {
        Printers &printers = *m_printers;
        printers.beginDoc();
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.beginDoc());
        // Index 0 is valid and already current, so only the running job can be the reason for the
        // refusal.
        QVERIFY_THROWS_EXCEPTION(EPrinter, printers.setPrinterIndex(0));
        // The first job is still open after the two refusals and has to be ended here.
        printers.abort();
        QFile::remove(m_dir.path(QStringLiteral("out.pdf")));
    }

    // A print job takes the service for its time: the window's thread is refused it, as is a
    // second lease, with the busy answer, until the lease goes; moving the lease does not give
    // it back.
    void aLeaseKeepsTheServiceFromTheWindow()
    {
        Printers &printers = *m_printers;
        const QString busy = JobScheduler::busyError().message();
        std::optional<PrinterLease> held(printers.lease());
        QVERIFY(printers.leased());
        QCOMPARE(refusalOf([&] { printers.forWindow(); }), busy);
        QCOMPARE(refusalOf([&] { (void)printers.lease(); }), busy);
        QCOMPARE(refusalOf([&] { printers.setPrinterIndex(0); }), busy);
        QCOMPARE(refusalOf([&] { printers.setPdfOutputFile(QStringLiteral("x.pdf")); }), busy);
        {
            PrinterLease moved = std::move(*held);
            held.reset();
            QVERIFY(printers.leased());
            QCOMPARE(&*moved, &printers);
        }
        QVERIFY(!printers.leased());
        QCOMPARE(&printers.forWindow(), &printers);
        QCOMPARE(&*printers.lease(), &printers);
        QVERIFY(!printers.leased());
    }

    // A job holds its lease while it runs and gives it back when its work ends; while any job
    // runs, the window's thread is refused the service, as one command runs at a time.
    void aJobHoldsItsLeaseUntilItsWorkEnds()
    {
        Printers &printers = *m_printers;
        QWidget window;
        JobRunner jobs(&window);
        QSemaphore release;
        jobs.start(
            JobKind::Print, 1, [lease = printers.lease(), &release](JobProgress &) { release.acquire(); });
        QVERIFY(printers.leased());
        const QString busy = JobScheduler::busyError().message();
        QCOMPARE(refusalOf([&] { printers.forWindow(&jobs); }), busy);
        release.release();
        QTRY_VERIFY(!jobs.busy());
        QVERIFY(!printers.leased());
        QCOMPARE(&printers.forWindow(&jobs), &printers);

        jobs.start(JobKind::Copy, 1, [&release](JobProgress &) { release.acquire(); });
        QVERIFY(!printers.leased());
        QCOMPARE(refusalOf([&] { printers.forWindow(&jobs); }), busy);
        release.release();
        QTRY_VERIFY(!jobs.busy());
    }

    void twoPageJob()
    {
        Printers &printers = *m_printers;
        const QString pdf = m_dir.path(QStringLiteral("out.pdf"));
        printers.beginDoc();
        printers.canvas().fillRect(QRect(0, 0, 50, 50), Qt::black);
        printers.newPage();
        // canvas() is asked for again after newPage(), and what it draws now belongs to the second
        // page.
        printers.canvas().fillRect(QRect(100, 100, 50, 50), Qt::black);
        printers.endDoc();
        QCOMPARE(PdfPages::pageCount(pdf), 2);
        // The last argument picks page 2. Were both squares on that page, the box would be 150 x
        // 150 from the corner instead of 50 x 50 at (100, 100).
        QCOMPARE(
            PdfPages::inkBox(PdfPages::render(pdf, 1200, QRect(0, 0, 300, 300), 2)), QRect(100, 100, 50, 50));
        QFile::remove(pdf);
    }

private:
    // A service of the test's own, listing `queues` (none of the system's) and the PDF printer when
    // asked, that writes into the test's folder.
    Printers &use(const QStringList &queues, bool withPdfPrinter)
    {
        // The assignment destroys the previous service, so references from earlier calls or from
        // *m_printers must not be used afterwards.
        m_printers = std::make_unique<Printers>(queues, withPdfPrinter);
        // Set before any job can start, since the default path lies in the user's own folders.
        m_printers->setPdfOutputFile(m_dir.path(QStringLiteral("out.pdf")));
        return *m_printers;
    }

    // Declared before m_printers, so it exists before the first service and outlives the last one.
    TestDir m_dir;
    std::unique_ptr<Printers> m_printers;
};

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
BRINDLEWICK_TEST_MAIN(TestPrinters)
#include "tst_printers.moc"
