#pragma once

// The file: addresses that a drag carries to other programs and that a drop brings in
// (text/uri-list). An address names the file's bytes, percent-encoded: "caf\xE9.jpg" travels as
// "caf%E9.jpg", which QUrl::fromLocalFile (UTF-8 of the text) and QUrl::toLocalFile (which
// keeps "%E9" as it is) cannot give; the names pass through FileNames.h on both ways.

#include <QString>
#include <QUrl>

namespace FileUrls {

// The file: address of the absolute path `path`.
QUrl fromPath(const QString &path);

// The path that the file: address `url` names, as the program's text; empty for another scheme.
// The host is left to the caller.
QString toPath(const QUrl &url);

} // namespace FileUrls
