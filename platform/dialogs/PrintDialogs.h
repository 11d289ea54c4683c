#pragma once

// The system's print dialog and printer-setup dialog: Qt's print dialog over the
// printer service. Both list the service's printers and open on the current one,
// the PDF printer included; when the user confirms, the chosen printer and its
// settings (paper, orientation, copies) become current in the service. The paper
// is the one chosen last: that of the page setup, unless the user picked another
// in the dialog's properties, never the queue's own default.

#include "platform/printers/Printers.h"

#include <QObject>
#include <optional>

class QWidget;

namespace PrintDialogs {

// Runs the dialog on `selection` and returns the printer and settings chosen, or nothing when the
// user cancelled. `setupOnly` asks for the printer and its paper, not for pages to print: its
// button confirms a choice, and it proposes the PDF printer's file without asking to replace one,
// since nothing is written then.
std::optional<PrinterSelection> choosePrinter(
    Printers &printers, QWidget *owner, const PrinterSelection &selection, bool setupOnly);

} // namespace PrintDialogs

// The print dialog: confirmed, it makes the chosen printer and its settings current.
class TPrintDialog : public QObject {
    Q_OBJECT
public:
    TPrintDialog(Printers &printers, QWidget *owner);
    bool Execute();

private:
    Printers &m_printers;
    QWidget *m_owner;
};

// The printer-setup dialog: confirmed, it makes the chosen printer and its settings current.
class TPrinterSetupDialog : public QObject {
    Q_OBJECT
public:
    TPrinterSetupDialog(Printers &printers, QWidget *owner);
    bool Execute();

private:
    Printers &m_printers;
    QWidget *m_owner;
};
