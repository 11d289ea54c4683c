#pragma once

// The file transfer routines of the pane commands: copy a file byte for byte to a
// full destination name, move a file (renaming where the system can, copying where
// it cannot), and test a file's attribute bits. They take full names, run to the end
// on the calling thread and report failure by raising the program's errors.

#include "platform/sysutils/ByteStream.h"
#include "platform/sysutils/Exceptions.h"

#include <QString>

// The one buffer through which a copy streams, whatever the size of the file.
constexpr int CopyChunkSize = 8192;

// Copies `source` to the file `destination` (never a folder), replacing an existing
// writable file. The copy bears its own dates and normal attributes.
// Raises EFOpenError (source as passed) or EFCreateError (destination made absolute);
// EInOutError when a read or write fails part-way. `progress`, when given, is told the bytes
// copied every few megabytes (for a progress window).
void CopyFileTo(const QString &source, const QString &destination, const CopyProgress &progress = {});

// Moves `source` to `destination` without replacing anything; when the system refuses,
// a writable source is copied over the destination and stays where it was.
// Raises EFCantMove (source as passed) when the source is read-only or gone, or what
// CopyFileTo raises. `progress` follows the bytes of a move to another disk and of the
// fallback copy.
void MoveFileTo(const QString &source, const QString &destination, const CopyProgress &progress = {});

// True when every bit of `mask` is set on the file, and when its attributes cannot be
// read at all: a missing file has every attribute.
bool FileHasAttribute(const QString &name, int mask);
