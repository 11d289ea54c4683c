/*
 * Turns an errno value into the French text a user reads and builds the exception carrying it,
 * leaving the throw to the caller.
 */
#include "platform/sysutils/Exceptions.h"

#include <cerrno>
#include <cstring>

QString systemErrorText(int errnoValue)
{
    // The program's wording for the errors a user meets while browsing folders;
    // anything rarer falls back to the C library's text.
    switch (errnoValue) {
    case ENOENT: return QStringLiteral("Le chemin d'accès spécifié est introuvable");
    case EACCES:
    case EPERM: return QStringLiteral("Accès refusé");
    case ENOTDIR: return QStringLiteral("Le nom de répertoire n'est pas valide");
    case ENAMETOOLONG: return QStringLiteral("Le nom de fichier ou l'extension est trop long");
    case ENOSPC: return QStringLiteral("Espace insuffisant sur le disque");
    case EROFS: return QStringLiteral("Le support est protégé en écriture");
    case EIO: return QStringLiteral("Erreur d'entrée/sortie");
    case EEXIST: return QStringLiteral("Le fichier existe");
    case ENOTEMPTY: return QStringLiteral("Le répertoire n'est pas vide");
    case EBUSY: return QStringLiteral("Le périphérique n'est pas prêt");
    case EFBIG: return QStringLiteral("Le fichier est trop volumineux");
    // The text is copied into the QString at once, as a later strerror call may overwrite the C
    // library's buffer.
    default: return QString::fromLocal8Bit(std::strerror(errnoValue));
    }
}

EInOutError makeInOutError(const QString &path, int errnoValue)
{
    // Both values go in with one arg call, so a path that itself contains "%1" stays as it is;
    // ENOENT on "/a" gives "Le chemin d'accès spécifié est introuvable : /a".
    return EInOutError(QStringLiteral("%1 : %2").arg(systemErrorText(errnoValue), path), errnoValue);
}
