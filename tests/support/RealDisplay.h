#pragma once

// A private X server for the suites that need what the offscreen platform cannot
// show: real window-manager frames, drags between processes, real mouse input.
// Xvfb picks a free display number itself (-displayfd); openbox frames the
// windows. Both are ended when the object goes.

#include <QString>
#include <sys/types.h>

class RealDisplay {
public:
    RealDisplay();
    ~RealDisplay();
    RealDisplay(const RealDisplay &) = delete;
    RealDisplay &operator=(const RealDisplay &) = delete;

    // True once the server answers and the window manager has announced itself.
    bool ready() const { return m_ready; }
    // What went wrong when not ready.
    const QString &failure() const { return m_failure; }
    // ":N", also put in DISPLAY together with QT_QPA_PLATFORM=xcb for this process and its children.
    const QString &name() const { return m_name; }

private:
    bool startServer();
    bool startWindowManager();

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QString m_name;
    QString m_failure;
    bool m_ready = false;
};
