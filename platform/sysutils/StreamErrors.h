#pragma once

// The platform's standard file errors with their French texts.

#include "platform/sysutils/Exceptions.h"

// "Ne peut ouvrir le fichier <name>"
EFOpenError fileOpenError(const QString &name);

// "Ne peut créer le fichier <name>", for a writer that knows no more than that it failed.
EFCreateError fileCreateError(const QString &name);

// "Ne peut créer le fichier <name> : <reason>", with the system's reason for `error` (errno),
// worded as in the other input/output errors.
EFCreateError fileCreateError(const QString &name, int error);

// The same with a reason of the program's own, for refusals that are no system error.
EFCreateError fileCreateError(const QString &name, const QString &reason);

// The reasons of those refusals.
namespace CreateRefusal {
QString folder(); // the name is a folder's
QString notRegular(); // a fifo, a device, a socket
QString sourceItself(); // a copy onto the file it copies
} // namespace CreateRefusal
