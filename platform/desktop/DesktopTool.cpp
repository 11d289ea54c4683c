#include "platform/desktop/DesktopTool.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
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
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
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

bool listensOn(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool listening = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return listening;
}

} // namespace DesktopTool
