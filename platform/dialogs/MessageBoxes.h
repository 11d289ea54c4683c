#pragma once

// The program's standard message boxes. Linux boxes carry no caption of their own,
// so each takes the French one the program has always shown.

#include <QString>

class QWidget;

namespace MessageBoxes {

// Warning icon, caption "Avertissement", buttons OK and "Annuler". True for OK; closing the box is
// Cancel. A carriage return in `text` breaks the line, as the program's texts expect.
bool warningOkCancel(const QString &text, QWidget *parent = nullptr);

} // namespace MessageBoxes
