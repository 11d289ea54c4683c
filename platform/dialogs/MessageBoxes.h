#pragma once

// The host's standard message boxes. Linux boxes carry no caption of their own,
// so each names the host's French one.

#include <QString>

class QWidget;

namespace MessageBoxes {

// Warning icon, caption "Avertissement", buttons OK and "Annuler". True for OK; closing the box is
// Cancel. A carriage return in `text` breaks the line, as on the host.
bool warningOkCancel(const QString &text, QWidget *parent = nullptr);

} // namespace MessageBoxes
