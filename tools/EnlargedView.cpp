#include "tools/EnlargedView.h"

#include "panes/Pane.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TScrollBox.h"
#include "platform/desktop/ErrorBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

using PaneView = EnlargedView::PaneView;

// One zoom step scales each side by 105/100 in and by 100/105 out: fine enough for a touchpad's
// notches, and a step out undoes a step in to the pixel's rounding.
constexpr qint64 ZoomStepNumerator = 105;
constexpr qint64 ZoomStepDenominator = 100;
// Zooming in stops once the picture is shown at more than this many times its own height: the
// view is a widget of the shown size, which would otherwise grow with every notch of the wheel.
constexpr int LargestZoom = 3;

} // namespace

EnlargedView::EnlargedView(QWidget &window, Pane &first, Pane &second, const QCursor &hand)
    : m_window(window)
    , m_first(first)
    , m_second(second)
    , m_hand(hand)
{ }

void EnlargedView::create()
{
    auto *box = new TScrollBox(&m_window);
    box->setObjectName(QStringLiteral("ViewBox"));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    box->fillParent();
    box->hide();

    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("PathLabel"));
    QFont bold = m_window.font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(blue);
    box->dockTop(label);

    connect(box, &TScrollBox::clicked, this, &EnlargedView::backgroundClicked);
    connect(box, &TScrollBox::zoomTurned, this, guardedSlot(this, &EnlargedView::zoomByWheel));
    m_box = box;
    m_pathLabel = label;
}

namespace {

void setItemsVisible(std::initializer_list<const PaneView *> panes, bool visible)
{
    for (const PaneView *view : panes) {
        view->items.printForm->setVisible(visible);
        view->items.saveWithThisSize->setVisible(visible);
    }
}

} // namespace

// Whether the picture is larger than the main window, frame included.
bool EnlargedView::largerThanWindow(const Pane &pane) const
{
    const QRect outer = m_window.frameGeometry();
    const QSize size = pane.pictureSize();
    return size.height() > outer.height() || size.width() > outer.width();
}

void EnlargedView::liftIntoView(PaneView &target, PaneView &other)
{
    target.pane.liftPictureInto(*m_box);
    setItemsVisible({&target, &other}, true);
    target.pane.showPictureAtOwnSize();
}

bool EnlargedView::inView(const Pane &pane) const
{
    return m_box && pane.pictureIn(*m_box);
}

bool EnlargedView::inView(const QWidget &picture) const
{
    return m_box && picture.parentWidget() == m_box;
}

void EnlargedView::toggle(PaneView &target, PaneView &other)
{
    if (!target.pane.anySelected())
        return;
    if (!m_box)
        create();
    // The current file of the pane: the focused entry joined to the folder when it is selected.
    m_pathLabel->setText(target.pane.currentFile());
    m_box->show();
    m_box->raise();
    if (!inView(target.pane)) {
        liftIntoView(target, other);
        // The neighbours are now wanted at their own size.
        target.pane.readAround();
        return;
    }
    m_box->hide();
    target.pane.putPictureIntoFrame(true);
    other.pane.putPictureIntoFrame(false);
    setItemsVisible({&target, &other}, false);
    for (PaneView *view : {&target, &other})
        view->pane.applyStretchBox();
    target.pane.setPictureAutoSize(false);
    target.pane.readAround();
}

void EnlargedView::close(PaneView &first, PaneView &second)
{
    if (!m_box)
        return;
    m_box->hide();
    setItemsVisible({&first, &second}, false);
    for (PaneView *view : {&first, &second}) {
        if (!inView(view->pane))
            continue;
        view->pane.putPictureIntoFrame(true);
        view->pane.applyStretchBox();
        view->pane.readAround();
    }
}

void EnlargedView::escape(PaneView &own, PaneView &other)
{
    if (!m_box)
        return;
    const bool ownInView = inView(own.pane);
    close(own, other);
    if (ownInView)
        return;
    own.pane.putPictureIntoFrame(true);
    own.pane.applyStretchBox();
}

void EnlargedView::discard()
{
    delete m_box.data();
}

void EnlargedView::pressOnPicture(Pane &pane, QMouseEvent *event)
{
    if (!inView(pane) && event->button() == Qt::LeftButton) {
        pane.beginDragFromPicture(event->globalPosition().toPoint());
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && largerThanWindow(pane)) {
        showHandCursor(m_hand);
        // The new cursor shows at once, without waiting for the pointer to move.
        QCursor::setPos(QCursor::pos());
    }
    m_lastMouse = event->position().toPoint();
}

void EnlargedView::moveOverPicture(Pane &pane, QMouseEvent *event)
{
    pane.followPendingDrag(event->globalPosition().toPoint(), event->buttons());
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        showDefaultCursor(m_hand);
    } else if (largerThanWindow(pane) && m_box) {
        showHandCursor(m_hand);
        // Half the pointer's travel, truncated toward zero: the picture follows the pointer slowly.
        TScrollBox &box = *m_box;
        box.setHorzPosition(box.horzPosition() - (pos.x() - m_lastMouse.x()) / 2);
        box.setVertPosition(box.vertPosition() - (pos.y() - m_lastMouse.y()) / 2);
    }
    m_lastMouse = pos;
}

void EnlargedView::releaseOverPicture(Pane &pane, QMouseEvent *event)
{
    pane.followPendingDrag(event->globalPosition().toPoint(), event->buttons());
    showDefaultCursor(m_hand);
}

int EnlargedView::zoomedIn(int side)
{
    return int(qint64(side) * ZoomStepNumerator / ZoomStepDenominator);
}

int EnlargedView::zoomedOut(int side)
{
    return int(qint64(side) * ZoomStepDenominator / ZoomStepNumerator);
}

void EnlargedView::zoom(Pane &pane, QChar key)
{
    if (!inView(pane) || (key != QLatin1Char('+') && key != QLatin1Char('-')))
        return;
    zoomPicture(pane, key == QLatin1Char('+'));
}

void EnlargedView::zoomPicture(Pane &pane, bool in)
{
    const QSize size = pane.pictureSize();
    if (in) {
        if (size.height() > LargestZoom * pane.naturalPictureSize().height()) {
            pane.showPictureAt(size);
            return;
        }
        pane.showPictureAt(QSize(zoomedIn(size.width()), zoomedIn(size.height())));
    } else {
        pane.showPictureAt(QSize(zoomedOut(size.width()), zoomedOut(size.height())));
    }
}

// The box's children are in stacking order, the top one last.
Pane *EnlargedView::pictureAt(QPoint at) const
{
    Pane *top = nullptr;
    const QObjectList &children = m_box->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        Pane *pane = m_first.isPicture(*child) ? &m_first : m_second.isPicture(*child) ? &m_second : nullptr;
        if (!pane || !pane->pictureVisible())
            continue;
        if (pane->pictureGeometry().contains(at))
            return pane;
        if (!top)
            top = pane;
    }
    return top;
}

void EnlargedView::zoomByWheel(int notches, QPoint at)
{
    Pane *pane = m_box ? pictureAt(at) : nullptr;
    if (!pane)
        return;
    for (int step = 0; step < qAbs(notches); ++step)
        zoomPicture(*pane, notches > 0);
}

bool EnlargedView::handCursorShown(const QCursor &hand)
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BitmapCursor
        && cursor->pixmap().cacheKey() == hand.pixmap().cacheKey();
}

void EnlargedView::showHandCursor(const QCursor &hand)
{
    if (!handCursorShown(hand))
        QGuiApplication::setOverrideCursor(hand);
}

void EnlargedView::showDefaultCursor(const QCursor &hand)
{
    // Only the hand this view set is taken back; a drag's own cursor stays.
    while (handCursorShown(hand))
        QGuiApplication::restoreOverrideCursor();
}
