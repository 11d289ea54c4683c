#pragma once

// The form-printing service: prints an image of a window's client area on one
// page of the current printer, at the printable area's top-left corner, enlarged
// by the ratio of the printer's resolution to the window's pixels per inch so
// that the print has the window's size on the screen. The window is pictured a tile
// at a time (FormTiles), so a window enlarged to a huge picture's size takes no more
// memory than a tile.

class JobProgress;
class Printers;
class QWidget;

namespace FormPrinting {

// Prints `window` as it is laid out now on the current printer of `printers`, each copy that the
// job asks for on a page of its own. The job is started before the window is pictured, so that a
// job that cannot start (no printer, no file to write) costs no rendering. Raises the printer
// service's errors; the job is then dropped.
void printClientArea(QWidget &window, Printers &printers);
// The same reporting the tiles drawn to `progress`; once it is cancelled, stops (EAbort) between two
// tiles and drops the job, which leaves no file. A job's work: the window is read and pictured
// through `progress` on the window's thread, a tile at a time, the page drawn where it runs.
void printClientArea(QWidget &window, Printers &printers, JobProgress &progress);

} // namespace FormPrinting
