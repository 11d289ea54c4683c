#include "platform/dialogs/PrintDialogs.h"

#include "platform/sysutils/Exceptions.h"

#include <QPrintDialog>
#include <QPrinter>

namespace PrintDialogs {

std::optional<PrinterSelection> choosePrinter(
    QWidget *owner, const PrinterSelection &selection, bool setupOnly)
{
    Printers &printers = Printers::instance();
    if (selection.index < 0)
        throw EPrinter(QStringLiteral("Aucune imprimante n'est installée"));
    const auto printer = printers.makePrinter(selection);
    QPrintDialog dialog(printer.get(), owner);
    dialog.setObjectName(setupOnly ? QStringLiteral("PrinterSetupDialog") : QStringLiteral("PrintDialog"));
    if (setupOnly) {
        dialog.setWindowTitle(QStringLiteral("Configuration de l'impression"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrinterSelection chosen = printers.selectionOf(*printer);
    // The paper and its orientation come from the page setup; the print dialog only picks the printer.
    if (!setupOnly)
        chosen.settings = selection.settings;
    if (chosen.index < 0)
        throw EPrinter(
            QStringLiteral("L'imprimante « %1 » n'est pas disponible").arg(printer->printerName()));
    // The PDF printer's file is chosen in the dialog and stays the PDF printer's.
    if (printers.isPdfPrinter(chosen.index) && !printer->outputFileName().isEmpty())
        printers.setPdfOutputFile(printer->outputFileName());
    return chosen;
}

} // namespace PrintDialogs

TPrintDialog::TPrintDialog(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{ }

bool TPrintDialog::Execute()
{
    Printers &printers = Printers::instance();
    const auto chosen = PrintDialogs::choosePrinter(m_owner, printers.current(), false);
    if (!chosen)
        return false;
    printers.setCurrent(*chosen);
    return true;
}

TPrinterSetupDialog::TPrinterSetupDialog(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{ }

bool TPrinterSetupDialog::Execute()
{
    Printers &printers = Printers::instance();
    const auto chosen = PrintDialogs::choosePrinter(m_owner, printers.current(), true);
    if (!chosen)
        return false;
    printers.setCurrent(*chosen);
    return true;
}
