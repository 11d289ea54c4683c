#pragma once

// A top-level window's placement as the settings record it: flags, show command,
// minimised and maximised positions and the normal (restored) rectangle of the
// outer frame, right and bottom exclusive, in desktop coordinates.

class QWidget;

struct WindowPlacement {
    enum ShowCmd { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };

    int flags = 0;
    int showCmd = ShowNormal;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    int normalLeft = 0;
    int normalTop = 0;
    int normalRight = 0;
    int normalBottom = 0;

    // The placement of `window`; the normal rectangle is the one it returns to when restored.
    static WindowPlacement read(const QWidget *window);
    // Gives `window` the normal rectangle, brought whole onto a screen there is, and the show state.
    // Where the window system does not let a window place itself (Wayland), the size and the state
    // still apply. A window still hidden is shown normal there first and maximised once framed.
    void apply(QWidget *window) const;
    // Follows the top-level `window` from now on, so that a later read() knows its normal frame
    // also while it is maximised; apply() does it too.
    static void watch(QWidget *window);
    // Whether `window` has the client size its placement gives it: false while a rectangle applied
    // before the first show still waits for the window manager's frame.
    static bool settled(const QWidget *window);

    bool operator==(const WindowPlacement &) const = default;
};
