#pragma once

// The form-printing service: prints an image of a window's client area on one
// page of the current printer, at the printable area's top-left corner, enlarged
// by the ratio of the printer's resolution to the window's pixels per inch so
// that the print has the window's size on the screen.

class QWidget;

namespace FormPrinting {

// Prints `window` as it is laid out now. Raises the printer service's errors; the job is then
// dropped.
void printClientArea(QWidget &window);

} // namespace FormPrinting
