#pragma once

// A file filter as the program writes it ("Fichiers image (*.bmp)|*.BMP": description and
// patterns in pairs, all separated by "|", patterns separated by ";") as the
// name filters of a Qt file dialog.

#include <QStringList>

namespace PictureFilter {

// One Qt name filter per pair: the description, then the patterns in brackets. The program's filters match
// names without regard to case, so each letter of a pattern matches both cases; the dialog hides
// these brackets and shows the description alone.
QStringList toNameFilters(const QString &hostFilter);

// "*.BMP" as "*.[bB][mM][pP]".
QString caseFreePattern(const QString &pattern);

} // namespace PictureFilter
