#pragma once

// Whether a child run of this test binary (as nobody, in a private mount namespace) passed
// every case it ran: it ended with status 0 and its totals show at least one pass, no
// failure and no skip. A child that ran nothing, or skipped its case, has not tested it.

#include <QRegularExpression>
#include <QString>

inline bool everyCasePassed(const QString &output, int exitCode)
{
    static const QRegularExpression totals(
        QStringLiteral("Totals: (\\d+) passed, (\\d+) failed, (\\d+) skipped"));
    const QRegularExpressionMatch match = totals.match(output);
    return exitCode == 0 && match.hasMatch() && match.captured(1).toInt() > 0
        && match.captured(2) == QLatin1String("0") && match.captured(3) == QLatin1String("0");
}
