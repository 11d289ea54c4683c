/*
 * Runs sway as a child process and talks to it through swaymsg. The constructor writes the
 * configuration, starts the process and polls until its IPC socket answers; a step that fails
 * leaves its reason in m_failure, and ready() only checks that this string is empty. After that,
 * message() carries the IPC requests, and windows() searches the tree that one of them returns.
 * Clients take their environment from clientEnvironment() and their user from
 * startAsSessionUser().
 */
#include "tests/support/HeadlessSway.h"

#include "tests/support/NobodyRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <unistd.h>

namespace {

// Spent twice in a row, on starting the process and then on its sockets, so the constructor can
// take about 60 seconds before it gives up.
constexpr int startLimitMs = 30000;

// The windows of `node` and of the nodes below it, tiled and floating, whose app_id is `appId`.
void collectWindows(const QJsonObject &node, const QString &appId, QList<QJsonObject> &windows)
{
    // A missing or null app_id reads as an empty string, so an empty appId would match plain
    // containers as well. A match does not end the descent.
    if (node.value(QLatin1String("app_id")).toString() == appId)
        windows << node;
    for (const char *children : {"nodes", "floating_nodes"}) {
        const QJsonArray nodes = node.value(QLatin1String(children)).toArray();
        for (const QJsonValue child : nodes)
            collectWindows(child.toObject(), appId, windows);
    }
}

void giveToNobody(const QString &path)
{
    if (::chown(QFile::encodeName(path).constData(), NobodyRun::NobodyId, NobodyRun::NobodyId) != 0)
        qWarning("cannot give %s to nobody", qPrintable(path));
}

} // namespace

HeadlessSway::HeadlessSway(const QString &configuration)
{
    if (!m_runtime.isValid())
        m_failure = QStringLiteral("no runtime folder");
    else if (start(configuration))
        waitForSockets();
}

HeadlessSway::~HeadlessSway()
{
    if (m_sway.state() == QProcess::NotRunning)
        return;
    // Ended before the members are destroyed, while m_runtime's folder still exists. sway gets 5
    // seconds to end by itself before it is killed.
    m_sway.terminate();
    if (!m_sway.waitForFinished(5000)) {
        m_sway.kill();
        m_sway.waitForFinished(5000);
    }
}

bool HeadlessSway::start(const QString &configuration)
{
    const QString config = m_runtime.filePath(QStringLiteral("config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write((QStringLiteral("xwayland disable\n") + configuration + QLatin1Char('\n')).toUtf8())
            < 0) {
        m_failure = QStringLiteral("cannot write sway's configuration");
        return false;
    }
    file.close();
    // Comes after the file is closed, so that the configuration is complete and changes owner
    // along with the folder: as nobody, sway must read it and create its sockets beside it.
    handOver(m_runtime.path());

    // Built from nothing, so that a WAYLAND_DISPLAY or DISPLAY of the desktop where the suite runs
    // does not reach sway.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), m_runtime.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway.setProcessEnvironment(environment);
    m_sway.setStandardOutputFile(QProcess::nullDevice());
    m_sway.setStandardErrorFile(QProcess::nullDevice());
    startAsSessionUser(m_sway);
    m_sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    if (!m_sway.waitForStarted(startLimitMs)) {
        m_failure = QStringLiteral("sway cannot be started");
        return false;
    }
    return true;
}

bool HeadlessSway::waitForSockets()
{
    const QDeadlineTimer deadline(startLimitMs);
    const QDir runtime(m_runtime.path());
    while (!deadline.hasExpired() && m_sway.state() == QProcess::Running) {
        const QStringList ipc = runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        // QDir::System is what lists sockets, and the single ? takes wayland-1 but not
        // wayland-1.lock.
        const QStringList wayland = runtime.entryList({QStringLiteral("wayland-?")}, QDir::System);
        if (!ipc.isEmpty() && !wayland.isEmpty()) {
            // Set before the query below, because message() connects to m_ipcSocket. A failed
            // query gives an empty array, as does a sway without outputs yet, and both lead to
            // another round.
            m_ipcSocket = runtime.filePath(ipc.first());
            m_display = wayland.first();
            if (!QJsonDocument::fromJson(message({QStringLiteral("-t"), QStringLiteral("get_outputs")}))
                     .array()
                     .isEmpty())
                return true;
        }
        QTest::qWait(50); // sway's sockets are polled: another process, no event here
    }
    // Still running here means that the time ran out; otherwise the process ended by itself.
    m_failure = m_sway.state() == QProcess::Running ? QStringLiteral("sway did not open its sockets")
                                                    : QStringLiteral("sway ended at start");
    return false;
}

QProcessEnvironment HeadlessSway::clientEnvironment(const QString &home) const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // Only a name such as wayland-1, which clients look up in XDG_RUNTIME_DIR; SWAYSOCK is a full
    // path.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
    environment.insert(QStringLiteral("SWAYSOCK"), m_ipcSocket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // A sanitizer build's clients keep the suite's settings (its leak suppressions), without the
    // tally of suppressed leaks on their error output, which is the program's own.
    if (qEnvironmentVariableIsSet("UBSAN_OPTIONS"))
        environment.insert(QStringLiteral("UBSAN_OPTIONS"), qEnvironmentVariable("UBSAN_OPTIONS"));
    // The slow unwinder for every allocation: Mesa's EGL driver, which a native client starts with
    // its first window, has no frame pointers, and only a whole stack shows the frames of the
    // library whose leak the suppressions name.
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":fast_unwind_on_malloc=0"));
    if (qEnvironmentVariableIsSet("LSAN_OPTIONS"))
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
            qEnvironmentVariable("LSAN_OPTIONS") + QStringLiteral(":print_suppressions=0"));
    return environment;
}

void HeadlessSway::startAsSessionUser(QProcess &client)
{
    if (NobodyRun::isRoot())
        NobodyRun::startAsNobody(client);
}

void HeadlessSway::handOver(const QString &path)
{
    if (NobodyRun::isRoot()) {
        giveToNobody(path);
        QDirIterator inside(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (inside.hasNext())
            giveToNobody(inside.next());
    }
    // Adds search permission for others, keeping the other bits, whether or not this process is
    // root. With /tmp as the temporary folder, the path /tmp/a/b/c opens /tmp/a/b and /tmp/a, then
    // stops: /tmp itself does not start with "/tmp/".
    const QString top = QDir::tempPath();
    for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(top + QLatin1Char('/'));
         folder = QFileInfo(folder).absolutePath())
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ExeOther);
}

QByteArray HeadlessSway::message(const QStringList &arguments) const
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), QStringList {QStringLiteral("-s"), m_ipcSocket} + arguments);
    // The "[]" given on failure also has an empty object(), so windows() then returns an empty
    // list.
    if (!swaymsg.waitForFinished(10000) || swaymsg.exitStatus() != QProcess::NormalExit
        || swaymsg.exitCode() != 0)
        return "[]";
    return swaymsg.readAllStandardOutput();
}

QList<QJsonObject> HeadlessSway::windows(const QString &appId) const
{
    QList<QJsonObject> windows;
    collectWindows(
        QJsonDocument::fromJson(message({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), appId,
        windows);
    return windows;
}
