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

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
class QTemporaryFile;

// What the page setup and the print dialogs choose besides the printer itself.
struct PrinterSettings {
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    bool operator==(const PrinterSettings &) const = default;
};

// A printer of the list with its settings: what a dialog proposes and returns.
struct PrinterSelection {
    int index = -1;
    PrinterSettings settings;
};

class Printers {
public:
    static Printers &instance();

    // The list entries: the CUPS queues by name, then the PDF printer.
    QStringList printers() const;
    // The current printer's place in the list; -1 when the list is empty.
    int printerIndex() const { return m_index; }
    // Makes printers()[index] current, keeping the settings. EPrinter when out of range.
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

    // A printer opened on `selection`, at high resolution, with its minimum margins.
    std::unique_ptr<QPrinter> makePrinter(const PrinterSelection &selection) const;
    // The selection a print dialog left in `printer` (a printer from makePrinter).
    PrinterSelection selectionOf(const QPrinter &printer) const;
    // The printer's minimum margins for the selection, in millimetres.
    QMarginsF minimumMarginsMillimetres(const PrinterSelection &selection) const;
    // The paper sizes the selection's printer offers.
    QList<QPageSize> pageSizes(int index) const;

    // Print jobs on the current printer. beginDoc starts the first page; canvas() draws on it
    // in device pixels with the origin at the printable area's top-left corner; newPage starts the
    // next one; endDoc sends the job; abort drops it. A PDF job's file appears whole when the job
    // ends and never when it is aborted. EPrinter when there is no printer, when a job is already
    // running or when none is, when a queue refuses jobs or is stopped (beginDoc), and when the
    // server refuses the job (endDoc).
    void beginDoc(const QString &title = QString());
    QPainter &canvas();
    void newPage();
    void endDoc();
    void abort();
    bool printing() const { return m_painter != nullptr; }

    // Where the PDF printer writes. By default a file in the user's documents folder.
    QString pdfOutputFile() const { return m_pdfOutputFile; }
    void setPdfOutputFile(const QString &path);

    // Re-reads the system's queues; the current printer stays current when it is still listed.
    void refresh();
    // Replaces the system's queues by `queues` (none for std::nullopt: the system's again) and
    // drops or restores the PDF printer, so that tests choose what the service lists.
    void replaceForTesting(std::optional<QStringList> queues, bool withPdfPrinter);

private:
    Printers();
    ~Printers();
    QStringList queues() const;
    void requirePrinter() const;
    QRect printableArea() const;
    // The page of the selection with the printer's unprintable edges as the margins.
    QPageLayout pageLayoutOf(const PrinterSelection &selection) const;
    void finishJob();

    std::optional<QStringList> m_queuesForTesting;
    QStringList m_queues;
    bool m_withPdfPrinter = true;
    int m_index = -1;
    PrinterSettings m_settings;
    QString m_pdfOutputFile;

    std::unique_ptr<QPrinter> m_jobPrinter;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QTemporaryFile> m_jobFile;
};
