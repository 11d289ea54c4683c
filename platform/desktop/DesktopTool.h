#pragma once

// Runs one of the desktop's own command-line tools with an argument list (never
// through a shell, so no name is ever read as shell syntax) and collects what it said.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DesktopTool {

struct Result {
    bool started = false; // false when the tool is missing or could not run
    bool finished = false; // false when it had to be stopped
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    bool ok() const { return started && finished && exitCode == 0; }
    // A line for the log: what ran and how it ended.
    QString describe(const QString &program) const;
};

// Runs `program` with `arguments`, no input, for at most `timeoutMs`.
Result run(const QString &program, const QStringList &arguments, int timeoutMs = 15000);

// True when `program` is found on the PATH.
bool exists(const QString &program);

// True when a program of this user runs as `program` (the name it was started by) with
// `argument` among its arguments. Nothing is asked of the program itself.
bool runsWith(const QString &program, const QString &argument);

} // namespace DesktopTool
