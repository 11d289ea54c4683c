#pragma once

// The host's printer setup dialog: the printer, its paper and its options, kept for
// the process as the host's current printer was.

class QWidget;
class QPrinter;

namespace PrinterSetup {

// The printer the setup dialog edits, the same for the whole process.
QPrinter &currentPrinter();

// Shows the dialog; true when the user confirmed it.
bool execute(QWidget *parent = nullptr);

} // namespace PrinterSetup
