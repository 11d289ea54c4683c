#include "platform/desktop/WindowPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// The frame's thickness on each side; nothing is known of it before a window manager has framed
// the window, which under X11 happens only once the window is shown.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom()};
}

// Gives the window's outer frame the rectangle `frame`, as far as its frame is known now.
void placeFrame(QWidget *window, const QRect &frame)
{
    const QMargins margins = frameMargins(window);
    // A top-level move places the outer frame, a resize the client area.
    window->move(frame.topLeft());
    window->resize(qMax(1, frame.width() - margins.left() - margins.right()),
        qMax(1, frame.height() - margins.top() - margins.bottom()));
}

// Before the first show the frame is unknown, so the client area was given the whole outer
// size; the position was right, since a top-level move places the outer frame. Once a window
// manager has framed the window, and while it is in its normal state, the client area is made
// smaller by the frame: without this, every start would grow the window by its frame.
//
// The frame's thickness is known from the first exposure on, but the client's position only
// once Qt has heard where the frame put it; until then Qt still takes the frame's position for
// the client's, and a resize would move the window by the frame. A client still at the frame's
// position has not been placed yet.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget *window, const QRect &frame)
        : QObject(window)
        , m_window(window)
        , m_frame(frame)
    {
        window->installEventFilter(this);
        watchWindowSystemWindow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            watchWindowSystemWindow();
            QMetaObject::invokeMethod(this, &FramePlacement::fitClientToFrame, Qt::QueuedConnection);
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            QMetaObject::invokeMethod(this, &FramePlacement::fitClientToFrame, Qt::QueuedConnection);
            break;
        default: break;
        }
        return false;
    }

private:
    // Exposures reach the window system's window, which exists once the widget is shown.
    void watchWindowSystemWindow()
    {
        QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
        if (!handle || handle == m_watched)
            return;
        m_watched = handle;
        handle->installEventFilter(this);
    }

    void fitClientToFrame()
    {
        if (!m_window || !m_window->isVisible() || m_done || !m_window->windowHandle())
            return;
        // The normal rectangle waits until the window returns to it.
        if (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        const QMargins margins = m_window->windowHandle()->frameMargins();
        const bool framed = !margins.isNull() && margins.left() >= 0 && margins.top() >= 0
            && margins.right() >= 0 && margins.bottom() >= 0;
        if (!framed || !m_window->windowHandle()->isExposed())
            return;
        m_done = true;
        m_window->resize(qMax(1, m_frame.width() - margins.left() - margins.right()),
            qMax(1, m_frame.height() - margins.top() - margins.bottom()));
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_watched;
    QRect m_frame;
    bool m_done = false;
};

} // namespace

WindowPlacement WindowPlacement::read(const QWidget *window)
{
    WindowPlacement placement;
    if (window->isMinimized())
        placement.showCmd = ShowMinimized;
    else if (window->isMaximized() || window->isFullScreen())
        placement.showCmd = ShowMaximized;
    // Positions the window never took are recorded as -1.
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
    const QRect frame(QPoint(normalLeft, normalTop), QPoint(normalRight - 1, normalBottom - 1));
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // Placed before the window exists on the window system: only then does a move place the
    // frame (a window made earlier takes the position for its client area's).
    placeFrame(window, frame);
    if (window->isWindow() && !window->isVisible())
        new FramePlacement(window, frame);
    if (showCmd == ShowNormal)
        return;
    // A state change keeps the geometry of the moment as the normal one. Where the window system
    // knows the frame as soon as the window exists, the rectangle is given again with it.
    if (window->isWindow()) {
        window->winId();
        if (!frameMargins(window).isNull())
            placeFrame(window, frame);
    }
    if (showCmd == ShowMinimized)
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    else if (showCmd == ShowMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
