#pragma once

// Runs of this test binary in a child (as nobody, in a private mount namespace): starting
// it with some of its functions, and whether it passed every case it ran: it ended with
// status 0 and its totals show at least one pass, no failure and no skip. A child that ran
// nothing, or skipped its case, has not tested it.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ChildRun {

// Starts `child`, set up by the caller (environment, folder, what it drops), as `program`
// with `arguments`, and waits up to `timeoutMs` for it. Returns its output and errors, and
// sets `exitCode` (-1 when it did not end or could not start).
inline QString finish(
    QProcess &child, const QString &program, const QStringList &arguments, int timeoutMs, int &exitCode)
{
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    const bool ended = child.waitForFinished(timeoutMs);
    exitCode = ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return QString::fromLocal8Bit(child.readAll());
}

inline bool everyCasePassed(const QString &output, int exitCode)
{
    static const QRegularExpression totals(
        QStringLiteral("Totals: (\\d+) passed, (\\d+) failed, (\\d+) skipped"));
    const QRegularExpressionMatch match = totals.match(output);
    return exitCode == 0 && match.hasMatch() && match.captured(1).toInt() > 0
        && match.captured(2) == QLatin1String("0") && match.captured(3) == QLatin1String("0");
}

} // namespace ChildRun
