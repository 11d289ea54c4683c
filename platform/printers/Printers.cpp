#include "platform/printers/Printers.h"

#include "platform/printers/CupsJobs.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/StreamErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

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

} // namespace

Printers &Printers::instance()
{
    static Printers printers;
    return printers;
}

Printers::Printers()
    : m_settings {defaultPaper(), QPageLayout::Portrait}
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_pdfOutputFile = QDir(documents.isEmpty() ? QDir::homePath() : documents)
                          .filePath(QStringLiteral("brindlewick.pdf"));
    refresh();
}

Printers::~Printers() = default;

QString Printers::pdfPrinterName()
{
    return QStringLiteral("Fichier PDF");
}

QStringList Printers::queues() const
{
    return m_queuesForTesting ? *m_queuesForTesting : QPrinterInfo::availablePrinterNames();
}

void Printers::refresh()
{
    const QString previous = m_index >= 0 ? printers().value(m_index) : QString();
    m_queues = queues();
    const QStringList list = printers();
    m_index = list.indexOf(previous);
    if (m_index < 0 && !list.isEmpty()) {
        // The system's default queue first, else the first entry (the PDF printer when there is no queue).
        m_index = int(m_queues.indexOf(m_queuesForTesting ? QString() : QPrinterInfo::defaultPrinterName()));
        if (m_index < 0)
            m_index = 0;
    }
}

void Printers::replaceForTesting(std::optional<QStringList> queues, bool withPdfPrinter)
{
    m_queuesForTesting = std::move(queues);
    m_withPdfPrinter = withPdfPrinter;
    m_index = -1;
    m_settings = {defaultPaper(), QPageLayout::Portrait};
    refresh();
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

void Printers::setPrinterIndex(int index)
{
    setCurrent({index, m_settings});
}

void Printers::setCurrent(const PrinterSelection &selection)
{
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
    if (isPdfPrinter(selection.index)) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdfOutputFile);
    } else {
        printer->setPrinterName(m_queues.value(selection.index));
    }
    printer->setPageSize(selection.settings.pageSize);
    printer->setPageOrientation(selection.settings.orientation);
    // The printable area is what the printer can reach: only its own unprintable edges are left out.
    const QPageLayout layout = printer->pageLayout();
    printer->setPageMargins(layout.minimumMargins(), layout.units());
    return printer;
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
    selection.settings = {layout.pageSize(), layout.orientation()};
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

void Printers::setPdfOutputFile(const QString &path)
{
    m_pdfOutputFile = path;
}

void Printers::beginDoc(const QString &title)
{
    requirePrinter();
    if (printing())
        throw EPrinter(QStringLiteral("Impression en cours"));
    auto printer = makePrinter(current());
    printer->setDocName(title.isEmpty() ? QStringLiteral("Brindlewick") : title);
    std::unique_ptr<QTemporaryFile> jobFile;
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
        jobFile->close();
        auto file = std::make_unique<QPrinter>(QPrinter::HighResolution);
        file->setOutputFormat(QPrinter::PdfFormat);
        file->setResolution(printer->resolution());
        file->setPageLayout(pageLayoutOf(current()));
        file->setDocName(printer->docName());
        file->setOutputFileName(jobFile->fileName());
        printer = std::move(file);
    } else {
        // The file gets its name only once the whole job is written.
        const QFileInfo target(m_pdfOutputFile);
        if (target.exists() && (target.isDir() || isReadOnlyFile(m_pdfOutputFile)))
            throw fileCreateError(m_pdfOutputFile);
        jobFile = std::make_unique<QTemporaryFile>(
            target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
        if (!jobFile->open())
            throw fileCreateError(m_pdfOutputFile);
        jobFile->close();
        printer->setOutputFileName(jobFile->fileName());
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get()))
        throw EPrinter(QStringLiteral("L'imprimante « %1 » refuse l'impression").arg(printerName()));
    m_jobPrinter = std::move(printer);
    m_jobFile = std::move(jobFile);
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
    if (!printing() || !m_jobPrinter->newPage())
        throw EPrinter(QStringLiteral("Aucune impression en cours"));
}

void Printers::finishJob()
{
    m_painter.reset();
    m_jobPrinter.reset();
    m_jobFile.reset(); // removes a queue's job file, and a PDF file that did not get its name
}

void Printers::endDoc()
{
    if (!printing())
        throw EPrinter(QStringLiteral("Aucune impression en cours"));
    const bool written = m_painter->end();
    if (!written) {
        finishJob();
        throw EPrinter(QStringLiteral("L'impression n'a pas pu être envoyée"));
    }
    if (m_jobFile && !isPdfPrinter(m_index)) {
        const QString mediaKey = m_jobPrinter->pageLayout().pageSize().key();
        const QString title = m_jobPrinter->docName();
        try {
            CupsJobs::submitPdf(m_queues.value(m_index), m_jobFile->fileName(), title, mediaKey);
        } catch (...) {
            finishJob();
            throw;
        }
    } else if (m_jobFile) {
        const QByteArray from = QFile::encodeName(m_jobFile->fileName());
        const QByteArray to = QFile::encodeName(m_pdfOutputFile);
        if (std::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            finishJob();
            throw makeInOutError(m_pdfOutputFile, error);
        }
        m_jobFile->setAutoRemove(false);
    }
    finishJob();
}

void Printers::abort()
{
    if (!printing())
        return;
    m_jobPrinter->abort();
    m_painter->end();
    finishJob();
}
