// Watches a window of another program from outside it, as the X server sees it: resizes the window
// by one pixel, back and forth, and times how long the window takes to paint again (XDamage). One
// line per resize on standard output, as awaitRepaint says, with the moment the window had its new
// size on the system's monotonic clock, which the test reads too. Runs until it is ended.
// Usage: repaint_probe <window id>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <thread>

namespace {

constexpr int GiveUpMs = 1000;
constexpr auto BetweenResizes = std::chrono::milliseconds(20);

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// steady_clock is CLOCK_MONOTONIC, as is the test's.
double msOnTheMonotonicClock(Clock::time_point moment)
{
    return std::chrono::duration<double, std::milli>(moment.time_since_epoch()).count();
}

// Drops what the window already reported, so that the next report follows the next resize.
void forgetDamage(Display *display, Damage damage)
{
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
}

// What one resize to `width` gave: "<ms> <at>", from the moment `at` the new size took effect (the
// window manager may hold a request back while it maps another window) to the window's next paint;
// "none <at>" when it had the new size and did not paint within a second; "unresized" when it never
// had the new size. What the server itself painted as it resized the window is dropped there.
std::string awaitRepaint(Display *display, Damage damage, int damageEvent, int width)
{
    Clock::time_point start = Clock::now();
    bool resized = false;
    while (msSince(start) < GiveUpMs) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (!resized && event.type == ConfigureNotify && !event.xconfigure.send_event
                && event.xconfigure.width == width) {
                resized = true;
                start = Clock::now();
                XDamageSubtract(display, damage, None, None);
                XFlush(display);
            } else if (resized && event.type == damageEvent + XDamageNotify) {
                char shown[64];
                std::snprintf(shown, sizeof shown, "%.1f %.1f", msSince(start), msOnTheMonotonicClock(start));
                return shown;
            }
        }
        pollfd connection {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 1);
    }
    if (!resized)
        return "unresized";
    char shown[64];
    std::snprintf(shown, sizeof shown, "none %.1f", msOnTheMonotonicClock(start));
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError))
        return 3;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 4;
    const int width = attributes.width;
    XSelectInput(display, window, StructureNotifyMask);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    for (;;) {
        forgetDamage(display, damage);
        // From the size it has now, so that every resize is a change, whatever the window did since.
        XGetWindowAttributes(display, window, &attributes);
        const int target = attributes.width == width ? width + 1 : width;
        XResizeWindow(display, window, unsigned(target), unsigned(attributes.height));
        XFlush(display);
        std::printf("%s\n", awaitRepaint(display, damage, damageEvent, target).c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(BetweenResizes);
    }
}
