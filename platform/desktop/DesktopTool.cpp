/*
 * Runs a command-line program to its end and collects its exit code and output, and tells whether
 * a program is installed or already running. run blocks its caller and reports failure through the
 * flags of Result, which describe tests in the order the steps happen. runsWith starts nothing: it
 * reads the command lines under /proc.
 */
#include "platform/desktop/DesktopTool.h"

#include "platform/sysutils/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace DesktopTool {

QString Result::describe(const QString &program) const
{
    if (!started)
        return program + QStringLiteral(" could not be started");
    if (!finished)
        return program + QStringLiteral(" did not finish in time");
    return QStringLiteral("%1 ended with status %2: %3")
        .arg(program)
        .arg(exitCode)
        .arg(QString::fromLocal8Bit(errors.trimmed()));
}

Result run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // The limit applies to the start and to the run separately, so a call can last nearly twice
    // timeoutMs.
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed process up to a second to end before its QProcess is destroyed.
        process.waitForFinished(1000);
        return result;
    }
    // A crash leaves finished false, so ok() fails whatever the exit code.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

bool exists(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool runsWith(const QString &program, const QString &argument)
{
    const QDir processes(QStringLiteral("/proc"));
    const uint user = ::getuid();
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Processes are the entries named by a number; those of other users are passed over.
        if (!pid.front().isDigit() || QFileInfo(processes.filePath(pid)).ownerId() != user)
            continue;
        QFile commandLine(processes.filePath(pid) + QStringLiteral("/cmdline"));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QList<QByteArray> words = commandLine.readAll().split('\0');
        // The first word may be a full path, so only its file name is compared. An empty command
        // line splits into one word and is skipped.
        if (words.size() < 2 || QFileInfo(FileNames::decode(words.first())).fileName() != program)
            continue;
        for (qsizetype i = 1; i < words.size(); ++i)
            if (FileNames::decode(words.at(i)) == argument)
                return true;
    }
    return false;
}

} // namespace DesktopTool
