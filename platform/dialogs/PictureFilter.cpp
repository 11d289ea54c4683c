/*
 * Rewrites a filter made of description and pattern pairs as Qt name filters, passing each pattern
 * through caseFreePattern.
 */
#include "platform/dialogs/PictureFilter.h"

namespace PictureFilter {

QString caseFreePattern(const QString &pattern)
{
    QString result;
    for (QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Digits, dots and wildcards have a single case and stay bare: "*.JP2" gives
        // "*.[jJ][pP]2".
        if (lower == upper)
            result += c;
        else
            result += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    }
    return result;
}

QStringList toNameFilters(const QString &hostFilter)
{
    const QStringList parts = hostFilter.split(QLatin1Char('|'));
    QStringList filters;
    // A description without its patterns is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        const QStringList hostPatterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &pattern : hostPatterns)
            patterns << caseFreePattern(pattern.trimmed());
        // Skipping empty parts can leave a pair with no pattern; it then matches all names, so
        // "Tout|" gives "Tout (*)".
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

} // namespace PictureFilter
