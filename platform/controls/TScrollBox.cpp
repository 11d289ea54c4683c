#include "platform/controls/TScrollBox.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

TScrollBox::TScrollBox(QWidget *parent)
    : QWidget(parent)
{
    // Made here, not in the initialiser list: their own arrival is announced before they are known.
    m_horz = new QScrollBar(Qt::Horizontal, this);
    m_vert = new QScrollBar(Qt::Vertical, this);
    // The content follows a thumb while it is dragged, not only when it is let go.
    for (QScrollBar *bar : {m_horz, m_vert}) {
        bar->setTracking(true);
        bar->setRange(0, 0);
        bar->hide();
    }
    m_corner = new QWidget(this);
    m_corner->setAutoFillBackground(true);
    m_corner->hide();
    connect(
        m_horz, &QScrollBar::valueChanged, this, [this](int value) { scrollContentTo(value, m_offset.y()); });
    connect(
        m_vert, &QScrollBar::valueChanged, this, [this](int value) { scrollContentTo(m_offset.x(), value); });
}

TScrollBox::~TScrollBox() = default;

int TScrollBox::horzPosition() const
{
    return m_horz->value();
}

void TScrollBox::setHorzPosition(int position)
{
    m_horz->setValue(position);
}

int TScrollBox::vertPosition() const
{
    return m_vert->value();
}

void TScrollBox::setVertPosition(int position)
{
    m_vert->setValue(position);
}

QRect TScrollBox::clientRect() const
{
    return {0, 0, width() - (m_vert->isHidden() ? 0 : m_vert->width()),
        height() - (m_horz->isHidden() ? 0 : m_horz->height())};
}

void TScrollBox::fillParent()
{
    if (QWidget *parent = parentWidget()) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void TScrollBox::dockTop(QWidget *child)
{
    m_docked = child;
    placeDocked();
    updateRanges();
}

bool TScrollBox::isContent(const QObject *object) const
{
    return object && object->isWidgetType() && object != m_horz && object != m_vert && object != m_corner;
}

void TScrollBox::watch(QObject *child)
{
    if (isContent(child))
        child->installEventFilter(this);
}

bool TScrollBox::event(QEvent *event)
{
    const bool barsMade = m_horz && m_vert && m_corner;
    if (barsMade && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // A child that leaves keeps the filter, which then ignores it: it may be half destroyed here.
        if (event->type() == QEvent::ChildAdded)
            watch(child);
        if (isContent(child) || !child) {
            // A new child lies over the bars until they are raised again.
            m_horz->raise();
            m_vert->raise();
            m_corner->raise();
            updateRanges();
        }
    }
    return QWidget::event(event);
}

bool TScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (watched->parent() == this && isContent(watched)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: updateRanges(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TScrollBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateRanges();
}

// The ranges follow the content's extent, measured from the content's origin; each bar
// shows only while its side of the content reaches beyond the visible area, which the
// other bar may shrink.
void TScrollBox::updateRanges()
{
    if (m_adjusting)
        return;
    m_adjusting = true;
    placeDocked();
    int right = 0;
    int bottom = 0;
    for (QObject *object : children()) {
        if (!isContent(object))
            continue;
        auto *child = static_cast<QWidget *>(object);
        if (child->isHidden())
            continue;
        const QRect area = child->geometry().translated(m_offset);
        bottom = qMax(bottom, area.bottom() + 1);
        if (child != m_docked)
            right = qMax(right, area.right() + 1);
    }
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool needHorz = right > width();
    bool needVert = bottom > height();
    needVert = needVert || (needHorz && bottom > height() - barWidth);
    needHorz = needHorz || (needVert && right > width() - barWidth);
    const int clientWidth = qMax(0, width() - (needVert ? barWidth : 0));
    const int clientHeight = qMax(0, height() - (needHorz ? barWidth : 0));

    m_horz->setGeometry(0, height() - barWidth, clientWidth, barWidth);
    m_vert->setGeometry(width() - barWidth, 0, barWidth, clientHeight);
    m_horz->setVisible(needHorz);
    m_vert->setVisible(needVert);
    m_corner->setGeometry(clientWidth, clientHeight, barWidth, barWidth);
    m_corner->setVisible(needHorz && needVert);
    m_horz->setPageStep(qMax(1, clientWidth));
    m_vert->setPageStep(qMax(1, clientHeight));
    m_horz->setSingleStep(qMax(1, clientWidth / 10));
    m_vert->setSingleStep(qMax(1, clientHeight / 10));
    // A shrinking range clamps the position, which scrolls the content back.
    m_horz->setRange(0, needHorz ? right - clientWidth : 0);
    m_vert->setRange(0, needVert ? bottom - clientHeight : 0);
    placeDocked();
    m_horz->raise();
    m_vert->raise();
    m_corner->raise();
    m_adjusting = false;
}

void TScrollBox::scrollContentTo(int horz, int vert)
{
    const QPoint delta = m_offset - QPoint(horz, vert);
    if (delta.isNull())
        return;
    m_offset = QPoint(horz, vert);
    const bool adjusting = m_adjusting;
    m_adjusting = true; // the extent does not change when everything moves together
    for (QObject *object : children())
        if (isContent(object))
            static_cast<QWidget *>(object)->move(static_cast<QWidget *>(object)->pos() + delta);
    m_adjusting = adjusting;
}

void TScrollBox::placeDocked()
{
    if (m_docked)
        m_docked->setGeometry(
            -m_offset.x(), -m_offset.y(), clientRect().width(), m_docked->sizeHint().height());
}

// Only the uncovered background clicks: a press and its release both there. A label
// lets its presses through to its parent, so what lies under the pointer decides.
void TScrollBox::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnBackground
        = event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr;
    event->accept();
}

void TScrollBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool click = m_pressedOnBackground && event->button() == Qt::LeftButton && rect().contains(pos)
        && childAt(pos) == nullptr;
    m_pressedOnBackground = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

void TScrollBox::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier)
        zoomByWheel(event);
    else
        scrollByWheel(event);
    event->accept();
}

// The bar under the pointer takes the wheel as its own; over the content the wheel is handed to
// the bar it turns, so both scroll by the same steps. Shift turns the vertical wheel into the
// horizontal one; the bar itself would read Shift as a page at a time, so it is handed on
// without it, as the plain turn it stands for.
void TScrollBox::scrollByWheel(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const bool shifted = event->modifiers() & Qt::ShiftModifier;
    QScrollBar *bar = shifted || qAbs(angle.x()) > qAbs(angle.y()) ? m_horz : m_vert;
    if (!bar->isVisible())
        return;
    if (!shifted) {
        QCoreApplication::sendEvent(bar, event);
        return;
    }
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(), angle,
        event->buttons(), event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
        event->source());
    QCoreApplication::sendEvent(bar, &plain);
}

void TScrollBox::zoomByWheel(const QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    m_zoomTurn += qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
    constexpr int notch = 120;
    const int notches = m_zoomTurn / notch;
    if (notches == 0)
        return;
    m_zoomTurn -= notches * notch;
    Q_EMIT zoomTurned(notches, event->position().toPoint());
}
