/*
 * Tells Wayland by Qt's platform name; exits without cleanup.
 */
#include "platform/desktop/ProgramExit.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace ProgramExit {

bool teardownMayHang()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void endNow(int status)
{
    // _exit does not flush stdio, so buffered text would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

} // namespace ProgramExit
