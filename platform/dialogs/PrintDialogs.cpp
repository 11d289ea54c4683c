#include "platform/dialogs/PrintDialogs.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace PrintDialogs {

namespace {

// The setup dialog prints nothing: its button says that it confirms a choice.
void nameConfirmButton(QPrintDialog &dialog)
{
    for (QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
}

// The dialog offers papers of a standard name only: a paper of no such name that it is handed comes
// back as the printer's default paper, which nobody chose there. Such a paper stays as it was unless
// the dialog returns another paper of no standard name.
QPageSize paperChosen(const QPageSize &returned, const QPageSize &proposed)
{
    if (proposed.id() == QPageSize::Custom && returned.id() != QPageSize::Custom)
        return proposed;
    return returned;
}

} // namespace

std::optional<PrinterSelection> choosePrinter(
    Printers &printers, QWidget *owner, const PrinterSelection &selection, bool setupOnly)
{
    if (selection.index < 0)
        throw EPrinter(QStringLiteral("Aucune imprimante n'est installée"));
    // The PDF printer's file is proposed where its next job would write: a free name, so that
    // confirming as proposed neither asks nor replaces a file.
    const auto printer = printers.makePrinter(selection);
    const QString proposedFile = printers.nextPdfFile();
    QPrintDialog dialog(printer.get(), owner);
    dialog.setObjectName(setupOnly ? QStringLiteral("PrinterSetupDialog") : QStringLiteral("PrintDialog"));
    if (setupOnly) {
        dialog.setWindowTitle(QStringLiteral("Configuration de l'impression"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        nameConfirmButton(dialog);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Paper, orientation and copies are what the user confirmed, under the dialog's properties too.
    PrinterSelection chosen = printers.selectionOf(*printer);
    chosen.settings.pageSize = paperChosen(chosen.settings.pageSize, selection.settings.pageSize);
    if (chosen.index < 0)
        throw EPrinter(
            QStringLiteral("L'imprimante « %1 » n'est pas disponible").arg(printer->printerName()));
    // The PDF printer's file is chosen in the dialog and stays the PDF printer's. The print dialog
    // asked before it let an existing file be chosen, so the print it starts may replace it; the
    // setup dialog starts none, and a later print still takes a free name beside it.
    const QString file = printer->outputFileName();
    if (printers.isPdfPrinter(chosen.index) && !file.isEmpty() && file != proposedFile)
        printers.setPdfOutputFile(file, !setupOnly && pathExists(file));
    return chosen;
}

} // namespace PrintDialogs

TPrintDialog::TPrintDialog(Printers &printers, QWidget *owner)
    : QObject(owner)
    , m_printers(printers)
    , m_owner(owner)
{ }

bool TPrintDialog::Execute()
{
    const auto chosen = PrintDialogs::choosePrinter(m_printers, m_owner, m_printers.current(), false);
    if (!chosen)
        return false;
    m_printers.setCurrent(*chosen);
    return true;
}

TPrinterSetupDialog::TPrinterSetupDialog(Printers &printers, QWidget *owner)
    : QObject(owner)
    , m_printers(printers)
    , m_owner(owner)
{ }

bool TPrinterSetupDialog::Execute()
{
    const auto chosen = PrintDialogs::choosePrinter(m_printers, m_owner, m_printers.current(), true);
    if (!chosen)
        return false;
    m_printers.setCurrent(*chosen);
    return true;
}
