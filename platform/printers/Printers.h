#pragma once

// The printer service: the system's CUPS queues plus one PDF printer, so that a
// machine without printers still prints. It keeps the current printer with its
// settings (paper and orientation), reports the printable area in device pixels
// and runs print jobs of one or more pages on the current printer.
//
// Every printer is opened at QPrinter::HighResolution. The generic CUPS driver
// proposes US Letter whatever the user's country, so the paper always comes from
// the settings kept here (the page setup), never from the queue's default.
//
// A queue's job is drawn into a PDF file on the queue's page layout and handed to
// the server when it ends, so that the server's refusal reaches the user: Qt's own
// CUPS engine drops it and a refused job would look printed.
//
// The service is an object of its own, made once by the program and handed to the
// windows that print: nothing asks the print server before it is made, and a window
// or a test can have a service that lists only the printers it is given.
//
// A print job runs on a job's worker while the window's thread goes on: the job takes the
// service for its time as a PrinterLease, moved into its work and given back when the work
// ends, and the window's thread reaches the service through forWindow(), which refuses it
// while a lease is out.

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class JobScheduler;
class PrinterLease;
class QPainter;
class QPdfWriter;
class QPrinter;
class QTemporaryFile;
class SafeFileWriter;

// What the page setup and the print dialogs choose besides the printer itself.
struct PrinterSettings {
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Copies of the next job, as the print dialog asked for them; a job that ends goes back to one.
    int copies = 1;

    bool operator==(const PrinterSettings &) const = default;
};

// A printer of the list with its settings: what a dialog proposes and returns.
struct PrinterSelection {
    int index = -1;
    PrinterSettings settings;
};

class Printers {
public:
    // The system's CUPS queues (std::nullopt: they are asked for now) or the queues given, then
    // the PDF printer when `withPdfPrinter`.
    explicit Printers(std::optional<QStringList> queues = std::nullopt, bool withPdfPrinter = true);
    ~Printers();
    Printers(const Printers &) = delete;
    Printers &operator=(const Printers &) = delete;

    // The service for the window's thread, before it reads or changes the printer: refused with
    // the busy error ("Une autre opération est en cours...") while a job holds the lease, and
    // while `jobs` runs a job at all, since a print command is a command and one runs at a time.
    Printers &forWindow(const JobScheduler *jobs = nullptr);
    // The service for a print job, taken on the window's thread before the job starts and moved
    // into its work: no other lease and no forWindow() until it goes. Refused with the busy error
    // while another lease is out.
    PrinterLease lease();
    // Whether a lease is out.
    bool leased() const { return m_leased.load(); }

    // The list entries: the CUPS queues by name, then the PDF printer.
    QStringList printers() const;
    // The current printer's place in the list; -1 when the list is empty.
    int printerIndex() const { return m_index; }
    // Makes printers()[index] current, keeping the settings. EPrinter when out of range; the busy
    // error while a lease is out, as for setCurrent() and setPdfOutputFile().
    void setPrinterIndex(int index);
    // The current printer's list entry; EPrinter when there is no printer.
    QString printerName() const;
    // The entry of the PDF printer.
    static QString pdfPrinterName();
    bool isPdfPrinter(int index) const;

    const PrinterSettings &settings() const { return m_settings; }
    PrinterSelection current() const { return {m_index, m_settings}; }
    // Makes the selection's printer and its settings current. EPrinter when out of range.
    void setCurrent(const PrinterSelection &selection);

    // The printable area of the current printer in its device pixels. EPrinter when there is no
    // printer.
    int pageWidth() const;
    int pageHeight() const;
    int resolution() const;

    // A printer opened on `selection`, at high resolution, with its minimum margins; the PDF
    // printer's file is the one its next job writes.
    std::unique_ptr<QPrinter> makePrinter(const PrinterSelection &selection) const;
    // Sets `printer` (a printer from makePrinter) to `selection` again, after something else (a
    // dialog being built) has changed it.
    void configurePrinter(QPrinter &printer, const PrinterSelection &selection) const;
    // The selection a print dialog left in `printer` (a printer from makePrinter).
    PrinterSelection selectionOf(const QPrinter &printer) const;
    // The printer's minimum margins for the selection, in millimetres.
    QMarginsF minimumMarginsMillimetres(const PrinterSelection &selection) const;
    // The paper sizes the selection's printer offers.
    QList<QPageSize> pageSizes(int index) const;

    // Print jobs on the current printer. beginDoc starts the first page; canvas() draws on it
    // in device pixels with the origin at the printable area's top-left corner; newPage starts the
    // next one; endDoc sends the job; abort drops it. A PDF job's file appears whole when the job
    // ends and never when it is aborted; every write of a job's file is checked before the file is
    // named or sent. EPrinter when there is no printer, when a job is already running or when none
    // is, when a queue refuses jobs or is stopped (beginDoc), and when the server refuses the job
    // (endDoc); EFCreateError (beginDoc) and EInOutError (endDoc) for the job's file.
    void beginDoc(const QString &title = QString());
    QPainter &canvas();
    void newPage();
    void endDoc();
    void abort();
    bool printing() const { return m_painter != nullptr; }
    // Draws the running job's page with `draw` on canvas(), once for every copy the job writes
    // itself, each on a page of its own: the PDF printer writes every copy into its file, while a
    // queue's server makes the copies itself.
    void drawCopies(const std::function<void(QPainter &)> &draw);

    // Where the PDF printer writes: the file chosen last, else brindlewick.pdf in the user's
    // documents folder (the home folder when there is none). An existing file there is replaced
    // only by the job right after the user confirmed it; any other job takes the first free name
    // beside it (name-2.pdf, name-3.pdf...), so no file is ever replaced without asking.
    QString pdfOutputFile() const;
    void setPdfOutputFile(const QString &path, bool replaceConfirmed = false);
    // The file the PDF printer's next job writes.
    QString nextPdfFile() const;
    // The file the last PDF job wrote.
    QString lastPdfFile() const { return m_lastPdfFile; }

private:
    friend class PrinterLease;
    void refuseWhileLeased() const;
    QStringList queues() const;
    void requirePrinter() const;
    QRect printableArea() const;
    // The page of the selection with the printer's unprintable edges as the margins.
    QPageLayout pageLayoutOf(const PrinterSelection &selection) const;
    void finishJob();

    std::optional<QStringList> m_givenQueues;
    QStringList m_queues;
    bool m_withPdfPrinter = true;
    int m_index = -1;
    PrinterSettings m_settings;
    QString m_pdfOutputFile;
    bool m_pdfReplaceConfirmed = false;
    QString m_lastPdfFile;

    // The running job: a PDF file, that of the PDF printer or the one handed to a queue.
    std::unique_ptr<QPdfWriter> m_jobWriter;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QTemporaryFile> m_jobFile;
    std::unique_ptr<SafeFileWriter> m_pdfFile;
    QString m_jobTitle;
    // Written by the window's thread when a lease is taken, by the job's worker or the window's
    // thread when it goes; the worker's use of the service comes before its giving back.
    std::atomic<bool> m_leased = false;
};

// The printer service held by one print job for its time: move-only, given back when it goes
// (the job's work ends, or a job that could not start drops it).
class PrinterLease {
public:
    PrinterLease(PrinterLease &&other) noexcept;
    PrinterLease &operator=(PrinterLease &&other) noexcept;
    PrinterLease(const PrinterLease &) = delete;
    PrinterLease &operator=(const PrinterLease &) = delete;
    ~PrinterLease();

    Printers &operator*() const { return *m_printers; }
    Printers *operator->() const { return m_printers; }

private:
    friend class Printers;
    explicit PrinterLease(Printers &printers);
    void giveBack();

    Printers *m_printers;
};
