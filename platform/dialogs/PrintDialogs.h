#pragma once

// The system's print dialog and printer-setup dialog: Qt's print dialog over the
// printer service. Both list the service's printers; when the user confirms,
// the chosen printer and its settings become current in the service.

#include "platform/printers/Printers.h"

#include <QObject>
#include <optional>

class QWidget;

namespace PrintDialogs {

// Runs the dialog on `selection` and returns the printer and settings chosen, or nothing when the
// user cancelled. `setupOnly` asks for the printer and its paper, not for pages to print.
std::optional<PrinterSelection> choosePrinter(
    QWidget *owner, const PrinterSelection &selection, bool setupOnly);

} // namespace PrintDialogs

// The print dialog: confirmed, it makes the chosen printer current.
class TPrintDialog : public QObject {
    Q_OBJECT
public:
    explicit TPrintDialog(QWidget *owner);
    bool Execute();

private:
    QWidget *m_owner;
};

// The printer-setup dialog: confirmed, it makes the chosen printer and its settings current.
class TPrinterSetupDialog : public QObject {
    Q_OBJECT
public:
    explicit TPrinterSetupDialog(QWidget *owner);
    bool Execute();

private:
    QWidget *m_owner;
};
