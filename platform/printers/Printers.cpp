#include "platform/printers/Printers.h"

#include "platform/jobs/JobScheduler.h"
#include "platform/printers/CupsJobs.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/SafeFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QPageSize defaultPaper()
{
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                        : QPageSize::A4);
}

EPrinter noPrinter()
{
    return EPrinter(QStringLiteral("Aucune imprimante n'est installée"));
}

// The user's documents folder where it exists (a folder named in the XDG user folders is not always
// made), else the home folder: a print must not fail for want of a folder nobody asked for.
QString defaultPdfFile()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder
        = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("brindlewick.pdf"));
}

// A name is taken by anything there, a dangling symbolic link included.
bool nameTaken(const QString &path)
{
    return pathExists(path) || isSymbolicLink(path);
}

// `path` when it is free, else the first of name-2.ext, name-3.ext... beside it that is.
QString freeNameBeside(const QString &path)
{
    if (!nameTaken(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int number = 2;; ++number) {
        const QString candidate = info.dir().filePath(
            info.completeBaseName() + QLatin1Char('-') + QString::number(number) + suffix);
        if (!nameTaken(candidate))
            return candidate;
    }
}

// A queue's job file is complete only when every byte reached the disk: a full temporary folder
// must not send the server half a document.
void checkJobFile(QTemporaryFile &file)
{
    const QString name = file.fileName();
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw EPrinter(
            QStringLiteral("Le travail d'impression n'a pas pu être écrit : %1").arg(file.errorString()));
    if (::fsync(file.handle()) != 0)
        throw makeInOutError(name, errno);
    struct stat status { };
    if (::fstat(file.handle(), &status) != 0)
        throw makeInOutError(name, errno);
    if (qint64(status.st_size) != file.pos())
        throw makeInOutError(name, EIO);
}

} // namespace

Printers::Printers(std::optional<QStringList> queues, bool withPdfPrinter)
    : m_givenQueues(std::move(queues))
    , m_queues(this->queues())
    , m_withPdfPrinter(withPdfPrinter)
    , m_settings {defaultPaper(), QPageLayout::Portrait}
{
    if (!printers().isEmpty()) {
        // The system's default queue first, else the first entry (the PDF printer when there is no queue).
        m_index = int(m_queues.indexOf(m_givenQueues ? QString() : QPrinterInfo::defaultPrinterName()));
        if (m_index < 0)
            m_index = 0;
    }
}

Printers::~Printers() = default;

QString Printers::pdfPrinterName()
{
    return QStringLiteral("Fichier PDF");
}

QStringList Printers::queues() const
{
    return m_givenQueues ? *m_givenQueues : QPrinterInfo::availablePrinterNames();
}

QStringList Printers::printers() const
{
    QStringList list = m_queues;
    if (m_withPdfPrinter)
        list << pdfPrinterName();
    return list;
}

bool Printers::isPdfPrinter(int index) const
{
    return m_withPdfPrinter && index == m_queues.size();
}

Printers &Printers::forWindow(const JobScheduler *jobs)
{
    refuseWhileLeased();
    if (jobs)
        jobs->refuseWhileBusy();
    return *this;
}

PrinterLease Printers::lease()
{
    refuseWhileLeased();
    return PrinterLease(*this);
}

void Printers::refuseWhileLeased() const
{
    if (leased())
        throw JobScheduler::busyError();
}

PrinterLease::PrinterLease(Printers &printers)
    : m_printers(&printers)
{
    m_printers->m_leased = true;
}

PrinterLease::PrinterLease(PrinterLease &&other) noexcept
    : m_printers(std::exchange(other.m_printers, nullptr))
{ }

PrinterLease &PrinterLease::operator=(PrinterLease &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_printers = std::exchange(other.m_printers, nullptr);
    }
    return *this;
}

PrinterLease::~PrinterLease()
{
    giveBack();
}

void PrinterLease::giveBack()
{
    if (m_printers)
        m_printers->m_leased = false;
    m_printers = nullptr;
}

void Printers::setPrinterIndex(int index)
{
    setCurrent({index, m_settings});
}

void Printers::setCurrent(const PrinterSelection &selection)
{
    refuseWhileLeased();
    if (selection.index < 0 || selection.index >= printers().size())
        throw EPrinter(QStringLiteral("Indice d'imprimante incorrect"));
    if (printing())
        throw EPrinter(QStringLiteral("Impression en cours"));
    m_index = selection.index;
    m_settings = selection.settings;
}

void Printers::requirePrinter() const
{
    if (m_index < 0)
        throw noPrinter();
}

QString Printers::printerName() const
{
    requirePrinter();
    return printers().at(m_index);
}

std::unique_ptr<QPrinter> Printers::makePrinter(const PrinterSelection &selection) const
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    configurePrinter(*printer, selection);
    return printer;
}

void Printers::configurePrinter(QPrinter &printer, const PrinterSelection &selection) const
{
    if (isPdfPrinter(selection.index)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nextPdfFile());
    } else {
        printer.setPrinterName(m_queues.value(selection.index));
    }
    printer.setPageSize(selection.settings.pageSize);
    printer.setPageOrientation(selection.settings.orientation);
    printer.setCopyCount(selection.settings.copies);
    // The printable area is what the printer can reach: only its own unprintable edges are left out.
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}

PrinterSelection Printers::selectionOf(const QPrinter &printer) const
{
    PrinterSelection selection;
    const QStringList list = printers();
    if (printer.outputFormat() == QPrinter::PdfFormat && m_withPdfPrinter)
        selection.index = int(m_queues.size());
    else
        selection.index = int(m_queues.indexOf(printer.printerName()));
    const QPageLayout layout = printer.pageLayout();
    selection.settings = {layout.pageSize(), layout.orientation(), qMax(1, printer.copyCount())};
    return selection;
}

QPageLayout Printers::pageLayoutOf(const PrinterSelection &selection) const
{
    const QPageLayout layout = makePrinter(selection)->pageLayout();
    if (isPdfPrinter(selection.index) || selection.settings.orientation != QPageLayout::Landscape)
        return layout;
    // A queue gives its unprintable edges for the paper as it leaves the printer, whatever the
    // orientation, and Qt applies them unturned to a landscape page. A landscape page goes onto
    // the paper turned a quarter counter-clockwise (what PostScript printers do by default), so
    // the edges turn with it: the paper's left edge is the page's top, its bottom the page's left.
    const QMarginsF edges = layout.minimumMargins();
    const QMarginsF turned(edges.bottom(), edges.left(), edges.top(), edges.right());
    return QPageLayout(layout.pageSize(), layout.orientation(), turned, layout.units(), turned);
}

QMarginsF Printers::minimumMarginsMillimetres(const PrinterSelection &selection) const
{
    if (selection.index < 0 || isPdfPrinter(selection.index))
        return {};
    QPageLayout layout = pageLayoutOf(selection);
    layout.setUnits(QPageLayout::Millimeter);
    return layout.minimumMargins();
}

QList<QPageSize> Printers::pageSizes(int index) const
{
    QList<QPageSize> sizes;
    if (index >= 0 && !isPdfPrinter(index))
        sizes = QPrinterInfo::printerInfo(m_queues.value(index)).supportedPageSizes();
    if (sizes.isEmpty()) {
        for (auto id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                 QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid, QPageSize::EnvelopeDL,
                 QPageSize::EnvelopeC5, QPageSize::Envelope10})
            sizes << QPageSize(id);
    }
    return sizes;
}

QRect Printers::printableArea() const
{
    requirePrinter();
    return pageLayoutOf(current()).paintRectPixels(makePrinter(current())->resolution());
}

int Printers::pageWidth() const
{
    return printableArea().width();
}

int Printers::pageHeight() const
{
    return printableArea().height();
}

int Printers::resolution() const
{
    requirePrinter();
    return makePrinter(current())->resolution();
}

QString Printers::pdfOutputFile() const
{
    return m_pdfOutputFile.isEmpty() ? defaultPdfFile() : m_pdfOutputFile;
}

void Printers::setPdfOutputFile(const QString &path, bool replaceConfirmed)
{
    refuseWhileLeased();
    m_pdfOutputFile = path;
    m_pdfReplaceConfirmed = replaceConfirmed;
}

QString Printers::nextPdfFile() const
{
    return m_pdfReplaceConfirmed ? pdfOutputFile() : freeNameBeside(pdfOutputFile());
}

void Printers::drawCopies(const std::function<void(QPainter &)> &draw)
{
    const int copies = isPdfPrinter(m_index) ? qMax(1, m_settings.copies) : 1;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            newPage();
        draw(canvas());
    }
}

void Printers::beginDoc(const QString &title)
{
    requirePrinter();
    if (printing())
        throw EPrinter(QStringLiteral("Impression en cours"));
    const PrinterSelection selection = current();
    const int resolution = makePrinter(selection)->resolution();
    std::unique_ptr<QTemporaryFile> jobFile;
    std::unique_ptr<SafeFileWriter> pdfFile;
    std::unique_ptr<QPdfWriter> writer;
    if (!isPdfPrinter(m_index)) {
        // The queue is asked first, so that a refusal comes before anything is drawn.
        const QString refusal = CupsJobs::refusal(m_queues.value(m_index));
        if (!refusal.isEmpty())
            throw EPrinter(refusal);
        // The job is written here as PDF on the queue's own page layout and handed over in endDoc,
        // where the server's answer can be read.
        jobFile = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("brindlewick-job-XXXXXX.pdf")));
        if (!jobFile->open())
            throw EPrinter(QStringLiteral("L'impression n'a pas pu être préparée"));
        writer = std::make_unique<QPdfWriter>(jobFile.get());
    } else {
        // The file is chosen and opened before anything is drawn, and gets its name only once the
        // whole job is written. It replaces an existing file only when the user said so.
        pdfFile = std::make_unique<SafeFileWriter>(
            nextPdfFile(), SafeWriteOptions {.replaceExisting = m_pdfReplaceConfirmed});
        pdfFile->open();
        writer = std::make_unique<QPdfWriter>(&pdfFile->device());
    }
    m_pdfReplaceConfirmed = false;
    m_jobTitle = title.isEmpty() ? QStringLiteral("Brindlewick") : title;
    writer->setResolution(resolution);
    writer->setPageLayout(pageLayoutOf(selection));
    writer->setTitle(m_jobTitle);
    writer->setCreator(QStringLiteral("Brindlewick"));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(writer.get()))
        throw EPrinter(QStringLiteral("L'imprimante « %1 » refuse l'impression").arg(printerName()));
    m_jobFile = std::move(jobFile);
    m_pdfFile = std::move(pdfFile);
    m_jobWriter = std::move(writer);
    m_painter = std::move(painter);
}

QPainter &Printers::canvas()
{
    if (!printing())
        throw EPrinter(QStringLiteral("Aucune impression en cours"));
    return *m_painter;
}

void Printers::newPage()
{
    if (!printing() || !m_jobWriter->newPage())
        throw EPrinter(QStringLiteral("Aucune impression en cours"));
}

void Printers::finishJob()
{
    m_painter.reset();
    m_jobWriter.reset();
    m_jobFile.reset(); // removes a queue's job file
    m_pdfFile.reset(); // a PDF file that did not get its name leaves nothing behind
    m_settings.copies = 1;
}

void Printers::endDoc()
{
    if (!printing())
        throw EPrinter(QStringLiteral("Aucune impression en cours"));
    // The PDF engine does not report its device's write errors: the file itself is checked below.
    if (!m_painter->end()) {
        finishJob();
        throw EPrinter(QStringLiteral("L'impression n'a pas pu être envoyée"));
    }
    try {
        if (m_pdfFile) {
            m_pdfFile->commit();
            m_lastPdfFile = m_pdfFile->destination();
        } else {
            checkJobFile(*m_jobFile);
            CupsJobs::submitPdf(m_queues.value(m_index), m_jobFile->fileName(), m_jobTitle,
                m_jobWriter->pageLayout().pageSize().key(), m_settings.copies);
        }
    } catch (...) {
        finishJob();
        throw;
    }
    finishJob();
}

void Printers::abort()
{
    if (!printing())
        return;
    m_painter->end();
    finishJob();
}
