#include "platform/desktop/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>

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

// Keeps what the placement of a top-level window needs beyond what Qt tells: the thickness
// of the frame in the normal state, and the work still to do once a window manager has framed
// the window.
//
// Before the first show the frame is unknown, so the client area was given the whole outer
// size; the position was right, since a top-level move places the outer frame. Once a window
// manager has framed the window, and while it is in its normal state, the client area is made
// smaller by the frame: without this, every start would grow the window by its frame.
//
// The frame's thickness is known from the first exposure on, but the client's position only
// once Qt has heard where the frame put it; until then Qt still takes the frame's position for
// the client's, and a resize would move the window by the frame. A client still at the frame's
// position has not been placed yet.
//
// A window to be shown maximised is first shown normal at its rectangle and maximised only once
// framed there: mapped maximised, it would leave the window manager no normal position to
// return to, and un-maximising would throw it into a corner. A maximised frame is thinner
// than a normal one, so the normal rectangle of a maximised window is its normal client area
// with the normal frame's thickness, as it was first seen.
class PlacementKeeper : public QObject {
public:
    explicit PlacementKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("PlacementKeeper"));
        window->installEventFilter(this);
        watchWindowSystemWindow();
    }

    static PlacementKeeper *of(const QWidget *window)
    {
        return window->findChild<PlacementKeeper *>(
            QStringLiteral("PlacementKeeper"), Qt::FindDirectChildrenOnly);
    }
    static PlacementKeeper *on(QWidget *window)
    {
        PlacementKeeper *keeper = of(window);
        return keeper ? keeper : new PlacementKeeper(window);
    }

    // The window, still hidden, is to take `frame` once framed, then maximised when asked.
    void placeOnShow(const QRect &frame, bool maximise)
    {
        m_frame = frame;
        m_fitPending = true;
        m_maximisePending = maximise;
    }
    bool maximisePending() const { return m_maximisePending; }
    const QRect &pendingFrame() const { return m_frame; }
    bool fitPending() const { return m_fitPending; }
    // The frame's thickness in the normal state, when it has been seen.
    std::optional<QMargins> normalMargins() const { return m_normalMargins; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            watchWindowSystemWindow();
            QMetaObject::invokeMethod(this, &PlacementKeeper::update, Qt::QueuedConnection);
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            QMetaObject::invokeMethod(this, &PlacementKeeper::update, Qt::QueuedConnection);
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

    void update()
    {
        if (!m_window || !m_window->isVisible() || !m_window->windowHandle())
            return;
        QWindow *handle = m_window->windowHandle();
        if (!handle->isExposed())
            return;
        // A window manager's own state changes wait until the window is back in its normal state.
        if (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        const QMargins margins = handle->frameMargins();
        const bool framed = !margins.isNull() && margins.left() >= 0 && margins.top() >= 0
            && margins.right() >= 0 && margins.bottom() >= 0;
        // Exposed without a frame: no window manager frames it, and none will.
        if (framed && !m_normalMargins)
            m_normalMargins = margins;
        if (!m_fitPending)
            return;
        m_fitPending = false;
        if (framed)
            m_window->resize(qMax(1, m_frame.width() - margins.left() - margins.right()),
                qMax(1, m_frame.height() - margins.top() - margins.bottom()));
        if (m_maximisePending) {
            m_maximisePending = false;
            m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        }
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_watched;
    QRect m_frame;
    bool m_fitPending = false;
    bool m_maximisePending = false;
    std::optional<QMargins> m_normalMargins;
};

bool windowsPlaceThemselves()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// `frame` moved, and shrunk where it must, into the free area of the screen it lies on most, or
// of the primary screen when it lies on none: a placement stored on a larger screen or beside
// one that has gone comes back whole.
QRect onScreen(const QRect &frame)
{
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(frame);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return frame;
    const QRect free = best->availableGeometry();
    QRect placed(frame.topLeft(), frame.size().boundedTo(free.size()));
    placed.moveLeft(qBound(free.left(), placed.left(), free.right() + 1 - placed.width()));
    placed.moveTop(qBound(free.top(), placed.top(), free.bottom() + 1 - placed.height()));
    return placed;
}

} // namespace

WindowPlacement WindowPlacement::read(const QWidget *window)
{
    WindowPlacement placement;
    const PlacementKeeper *keeper = window->isWindow() ? PlacementKeeper::of(window) : nullptr;
    if (window->isMinimized())
        placement.showCmd = ShowMinimized;
    else if (window->isMaximized() || window->isFullScreen() || (keeper && keeper->maximisePending()))
        placement.showCmd = ShowMaximized;
    // Positions the window never took are recorded as -1.
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    QRect frame;
    if (keeper && keeper->fitPending()) {
        // Not yet framed where it was placed: the rectangle given is the one it takes.
        frame = keeper->pendingFrame();
    } else if (window->isWindow() && placement.showCmd != ShowNormal) {
        const QMargins margins
            = keeper && keeper->normalMargins() ? *keeper->normalMargins() : frameMargins(window);
        frame = window->normalGeometry().marginsAdded(margins);
    } else {
        frame = window->geometry().marginsAdded(frameMargins(window));
    }
    placement.normalLeft = frame.left();
    placement.normalTop = frame.top();
    placement.normalRight = frame.left() + frame.width();
    placement.normalBottom = frame.top() + frame.height();
    return placement;
}

void WindowPlacement::watch(QWidget *window)
{
    if (window->isWindow())
        PlacementKeeper::on(window);
}

bool WindowPlacement::settled(const QWidget *window)
{
    const PlacementKeeper *keeper = PlacementKeeper::of(window);
    return !keeper || !keeper->fitPending();
}

void WindowPlacement::apply(QWidget *window) const
{
    QRect frame(QPoint(normalLeft, normalTop), QPoint(normalRight - 1, normalBottom - 1));
    if (window->isWindow())
        frame = onScreen(frame);
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // Placed before the window exists on the window system: only then does a move place the
    // frame (a window made earlier takes the position for its client area's).
    placeFrame(window, frame);
    const bool hidden = window->isWindow() && !window->isVisible();
    // A compositor places its windows itself and keeps their normal size: there the state is
    // asked for before the first show, as the compositor expects it.
    const bool maximiseWhenFramed = hidden && showCmd == ShowMaximized && windowsPlaceThemselves();
    if (hidden)
        PlacementKeeper::on(window)->placeOnShow(frame, maximiseWhenFramed);
    if (showCmd == ShowNormal || maximiseWhenFramed)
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
