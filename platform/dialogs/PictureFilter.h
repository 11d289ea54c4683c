#pragma once

// The host's file filter ("Fichiers image (*.bmp)|*.BMP": description and
// patterns in pairs, all separated by "|", patterns separated by ";") as the
// name filters of a Qt file dialog.

#include <QStringList>

namespace PictureFilter {

// One Qt name filter per pair: the description, then the patterns in brackets. The host matches
// names without regard to case, so each letter of a pattern matches both cases; the dialog hides
// these brackets and shows the description alone.
QStringList toNameFilters(const QString &hostFilter);

// "*.BMP" as "*.[bB][mM][pP]".
QString caseFreePattern(const QString &pattern);

} // namespace PictureFilter
