/*
 * Puts the file name into a fixed French message and returns the exception unthrown, leaving the
 * throw to the caller.
 */
#include "platform/sysutils/StreamErrors.h"

EFOpenError fileOpenError(const QString &name)
{
    return EFOpenError(QStringLiteral("Ne peut ouvrir le fichier %1").arg(name));
}

EFCreateError fileCreateError(const QString &name)
{
    return EFCreateError(QStringLiteral("Ne peut créer le fichier %1").arg(name));
}
