/*
 * Builds the exceptions for files that cannot be opened or created and returns them without
 * throwing, so the throw is left to the caller. The errno form only words its number and hands
 * over to the form with a reason.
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

EFCreateError fileCreateError(const QString &name, int error)
{
    return fileCreateError(name, systemErrorText(error));
}

EFCreateError fileCreateError(const QString &name, const QString &reason)
{
    // Both values go in through one arg() call: with chained calls, a name such as "a%2" would
    // have the reason put into it too.
    return EFCreateError(QStringLiteral("Ne peut créer le fichier %1 : %2").arg(name, reason));
}

namespace CreateRefusal {

QString folder()
{
    return QStringLiteral("C'est un dossier");
}

QString notRegular()
{
    return QStringLiteral("Ce n'est pas un fichier ordinaire");
}

QString sourceItself()
{
    return QStringLiteral("C'est le fichier source lui-même");
}

} // namespace CreateRefusal
