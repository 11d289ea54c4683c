#include "platform/desktop/WindowPlacement.h"

#include <QWidget>

namespace {

// The frame's thickness on each side; nothing is known of it before the window is shown.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom()};
}

} // namespace

WindowPlacement WindowPlacement::read(const QWidget *window)
{
    WindowPlacement placement;
    if (window->isMinimized())
        placement.showCmd = ShowMinimized;
    else if (window->isMaximized() || window->isFullScreen())
        placement.showCmd = ShowMaximized;
    // The host answers -1 for positions the window never took.
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    const QRect client = window->isWindow() && placement.showCmd != ShowNormal ? window->normalGeometry()
                                                                               : window->geometry();
    const QRect frame = client.marginsAdded(frameMargins(window));
    placement.normalLeft = frame.left();
    placement.normalTop = frame.top();
    placement.normalRight = frame.left() + frame.width();
    placement.normalBottom = frame.top() + frame.height();
    return placement;
}

void WindowPlacement::apply(QWidget *window) const
{
    // The frame is known once the window exists on the window system; under X11 only once a
    // window manager has framed it, so a first start may be off by the frame there.
    if (window->isWindow())
        window->winId();
    const QMargins margins = frameMargins(window);
    const int width = normalRight - normalLeft - margins.left() - margins.right();
    const int height = normalBottom - normalTop - margins.top() - margins.bottom();
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // A top-level move places the outer frame, a resize the client area.
    window->move(normalLeft, normalTop);
    window->resize(qMax(1, width), qMax(1, height));
    if (showCmd == ShowMinimized)
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    else if (showCmd == ShowMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
