#pragma once

// The platform's standard file errors with their French texts.

#include "platform/sysutils/Exceptions.h"

// "Ne peut ouvrir le fichier <name>"
EFOpenError fileOpenError(const QString &name);

// "Ne peut créer le fichier <name>"
EFCreateError fileCreateError(const QString &name);
