#include "tests/support/RealDisplay.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto startLimit = std::chrono::seconds(30);

pid_t spawn(const char *const argv[], int closeFd = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output would mix with the test log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = -1;
    const int error
        = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

bool stillRunning(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Exit status 0 of a short command; its output is thrown away.
bool succeeds(const char *const argv[])
{
    const pid_t pid = spawn(argv);
    if (pid < 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 1280 x 1024 as the program sees it: a suite run with QT_SCALE_FACTOR gets that many more device
// pixels, so that its windows fit at every factor.
QByteArray screenSize()
{
    const double factor = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    const double scale = factor > 0 ? factor : 1.0;
    return QByteArray::number(int(1280 * scale)) + 'x' + QByteArray::number(int(1024 * scale)) + "x24";
}

} // namespace

RealDisplay::RealDisplay()
{
    m_ready = startServer() && startWindowManager();
}

RealDisplay::~RealDisplay()
{
    stop(m_windowManager);
    stop(m_server);
}

bool RealDisplay::startServer()
{
    int fds[2];
    // The writing end is inherited by Xvfb only: it is closed here right after the start.
    if (::pipe(fds) != 0) {
        m_failure = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    const QByteArray fd = QByteArray::number(fds[1]);
    const QByteArray screen = screenSize();
    const char *const argv[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(),
        "-nolisten", "tcp", "-noreset", nullptr};
    m_server = spawn(argv, fds[0]);
    ::close(fds[1]);
    if (m_server < 0) {
        ::close(fds[0]);
        m_failure = QStringLiteral("Xvfb cannot be started");
        return false;
    }
    // Xvfb writes the display number it chose, then a newline, once it accepts clients.
    QByteArray number;
    const auto deadline = Clock::now() + startLimit;
    while (!number.endsWith('\n') && Clock::now() < deadline) {
        pollfd wait {fds[0], POLLIN, 0};
        if (::poll(&wait, 1, 1000) <= 0)
            continue;
        char c = 0;
        if (::read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    ::close(fds[0]);
    if (!number.endsWith('\n')) {
        m_failure = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    ::setenv("DISPLAY", m_name.toLatin1().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool RealDisplay::startWindowManager()
{
    const char *const argv[] = {"openbox", "--sm-disable", nullptr};
    m_windowManager = spawn(argv);
    if (m_windowManager < 0) {
        m_failure = QStringLiteral("openbox cannot be started");
        return false;
    }
    // A window manager announces itself on the root window; before that, windows are not framed.
    const char *const check[]
        = {"sh", "-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'", nullptr};
    const auto deadline = Clock::now() + startLimit;
    while (Clock::now() < deadline) {
        if (!stillRunning(m_windowManager)) {
            m_windowManager = -1;
            m_failure = QStringLiteral("openbox ended at start");
            return false;
        }
        if (succeeds(check))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_failure = QStringLiteral("openbox did not announce itself");
    return false;
}
