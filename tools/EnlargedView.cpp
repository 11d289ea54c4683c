#include "tools/EnlargedView.h"

#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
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

bool anySelected(const TFileListBox &list)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.selected(i))
            return true;
    return false;
}

} // namespace

EnlargedView::EnlargedView(QWidget &window, const QCursor &hand)
    : m_window(window)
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

// Putting the picture from its frame into the view keeps its offset from the frame's inside,
// border left out: in the view it stands that far from the visible corner, one pixel.
QPoint offsetInFrame(const Pane &pane)
{
    return pane.frame.contentsRect().topLeft();
}

// Puts the picture into its frame, keeping its visibility. Filling, it joins the frame's
// layout; otherwise it stays at its own size and position, cut off at the frame's edges.
void putIntoFrame(Pane &pane, bool fill)
{
    TImage &image = pane.image;
    if (image.parentWidget() != &pane.frame) {
        const bool visible = !image.isHidden();
        const QPoint position = image.pos() + offsetInFrame(pane);
        image.setParent(&pane.frame);
        image.move(position);
        image.setVisible(visible);
    }
    if (fill && pane.frame.layout()->indexOf(&image) < 0) {
        pane.frame.layout()->addWidget(&image);
        // Sized by the frame at once: a paint before the layout's turn would draw, and decode,
        // the picture at its size in the view.
        pane.frame.layout()->activate();
    }
}

// The current file of the pane: the focused entry joined to the folder when it is selected.
QString currentPath(const Pane &pane)
{
    return pane.fileList.fileName();
}

} // namespace

// Whether the picture is larger than the main window, frame included.
bool EnlargedView::largerThanWindow(const TImage &image) const
{
    const QRect outer = m_window.frameGeometry();
    return image.height() > outer.height() || image.width() > outer.width();
}

void EnlargedView::liftIntoView(PaneView &target, PaneView &other)
{
    TImage &image = target.pane.image;
    // The same offsets as inside the frame, now from the view's visible corner.
    const QPoint offset = image.pos() - offsetInFrame(target.pane);
    const bool visible = !image.isHidden();
    image.setParent(m_box);
    image.move(offset);
    image.setVisible(visible);
    image.raise();
    setItemsVisible({&target, &other}, true);
    image.setStretch(false);
    image.setAutoSize(true);
}

bool EnlargedView::inView(const TImage &image) const
{
    return m_box && image.parentWidget() == m_box;
}

void EnlargedView::toggle(PaneView &target, PaneView &other)
{
    if (!anySelected(target.pane.fileList))
        return;
    if (!m_box)
        create();
    m_pathLabel->setText(currentPath(target.pane));
    m_box->show();
    m_box->raise();
    if (!inView(target.pane.image)) {
        liftIntoView(target, other);
        // The neighbours are now wanted at their own size.
        PanePreview::readAround(target.pane);
        return;
    }
    m_box->hide();
    putIntoFrame(target.pane, true);
    putIntoFrame(other.pane, false);
    setItemsVisible({&target, &other}, false);
    for (PaneView *view : {&target, &other})
        view->pane.image.setStretch(view->pane.optionStretch.isChecked());
    target.pane.image.setAutoSize(false);
    PanePreview::readAround(target.pane);
}

void EnlargedView::close(PaneView &first, PaneView &second)
{
    if (!m_box)
        return;
    m_box->hide();
    setItemsVisible({&first, &second}, false);
    for (PaneView *view : {&first, &second}) {
        if (!inView(view->pane.image))
            continue;
        putIntoFrame(view->pane, true);
        view->pane.image.setStretch(view->pane.optionStretch.isChecked());
        PanePreview::readAround(view->pane);
    }
}

void EnlargedView::escape(PaneView &own, PaneView &other)
{
    if (!m_box)
        return;
    const bool ownInView = inView(own.pane.image);
    close(own, other);
    if (ownInView)
        return;
    putIntoFrame(own.pane, true);
    own.pane.image.setStretch(own.pane.optionStretch.isChecked());
}

void EnlargedView::discard()
{
    delete m_box.data();
}

void EnlargedView::pressOnPicture(Pane &pane, QMouseEvent *event)
{
    TImage &image = pane.image;
    if (!inView(image) && event->button() == Qt::LeftButton) {
        pane.fileList.beginDragFrom(event->globalPosition().toPoint());
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && largerThanWindow(image)) {
        showHandCursor(m_hand);
        // The new cursor shows at once, without waiting for the pointer to move.
        QCursor::setPos(QCursor::pos());
    }
    m_lastMouse = event->position().toPoint();
}

void EnlargedView::moveOverPicture(TImage &image, QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        showDefaultCursor(m_hand);
    } else if (largerThanWindow(image) && m_box) {
        showHandCursor(m_hand);
        // Half the pointer's travel, truncated toward zero: the picture follows the pointer slowly.
        TScrollBox &box = *m_box;
        box.setHorzPosition(box.horzPosition() - (pos.x() - m_lastMouse.x()) / 2);
        box.setVertPosition(box.vertPosition() - (pos.y() - m_lastMouse.y()) / 2);
    }
    m_lastMouse = pos;
}

void EnlargedView::releaseOverPicture()
{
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
    if (!inView(pane.image) || (key != QLatin1Char('+') && key != QLatin1Char('-')))
        return;
    zoomPicture(pane.image, key == QLatin1Char('+'));
}

void EnlargedView::zoomPicture(TImage &image, bool in)
{
    image.setStretch(true);
    image.setAutoSize(false);
    if (in) {
        if (image.height() > LargestZoom * image.picture().height())
            return;
        image.resize(zoomedIn(image.width()), zoomedIn(image.height()));
    } else {
        image.resize(zoomedOut(image.width()), zoomedOut(image.height()));
    }
}

// The box's children are in stacking order, the top one last.
TImage *EnlargedView::pictureAt(QPoint at) const
{
    TImage *top = nullptr;
    const QObjectList &children = m_box->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        auto *image = qobject_cast<TImage *>(*child);
        if (!image || image->isHidden())
            continue;
        if (image->geometry().contains(at))
            return image;
        if (!top)
            top = image;
    }
    return top;
}

void EnlargedView::zoomByWheel(int notches, QPoint at)
{
    TImage *image = m_box ? pictureAt(at) : nullptr;
    if (!image)
        return;
    for (int step = 0; step < qAbs(notches); ++step)
        zoomPicture(*image, notches > 0);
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
