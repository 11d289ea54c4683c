#pragma once

// The one conversion between a file name's bytes, as the system keeps them, and the program's
// strings. Linux names are bytes, not text: a card or an archive from an older system holds
// Latin-1 names such as "caf\xE9.jpg", which are not UTF-8. Every byte that is not part of
// valid UTF-8 becomes a character of its own, U+DC80 plus the byte (a lone low surrogate,
// which no UTF-8 text decodes to), and goes back to that byte, so any name travels through a
// QString and reaches the system unchanged.
//
// Qt's own file classes (QFile, QFileInfo, QDir, QImageReader...) and QString::toUtf8 encode a
// lone surrogate as a replacement character: a path that may hold such a name must reach the
// system through platform's own calls, which encode it here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace FileNames {

// The name's text: as QFile::decodeName gives it for valid UTF-8 (except that a byte order mark
// at the start, which Qt drops, is kept), and every other byte as its stand-in character. Any
// byte sequence comes back from encode() exactly.
QString decode(QByteArrayView bytes);

// The name's bytes: UTF-8, with each stand-in character turned back into its byte.
QByteArray encode(QStringView name);

// The stand-in character of a byte that is not part of valid UTF-8, and back.
constexpr char16_t FirstStandIn = 0xDC80;
constexpr char16_t LastStandIn = 0xDCFF;

// Whether `name` holds a byte that is not UTF-8, which Qt's own file classes cannot pass on.
bool hasStandIns(QStringView name);

// The extension of `path` as spelled, from the last dot of its file name, dot included (".JpEg");
// empty when the name has no dot.
QString extensionOf(QStringView path);

// The same in upper case (".JPEG"): the one form in which the program compares extensions.
QString upperExtension(QStringView path);

// `text` with its ASCII letters in upper case and every other character as it is. Every extension
// the program knows is ASCII, so a name that would spell one only through Unicode's casing (a
// dotless i, a ligature: "x.t\u0131f") names none, in the loader, the preview and the commands alike.
QString upperAscii(QStringView text);

} // namespace FileNames
