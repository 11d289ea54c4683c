#include "tools/EnlargedView.h"

#include "app/TForm2.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TScrollBox.h"
#include "tools/PaneMenus.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

namespace EnlargedView {

namespace {

bool anySelected(const TFileListBox &list)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.selected(i))
            return true;
    return false;
}

void create(TForm2 &form)
{
    auto *box = new TScrollBox(&form);
    box->setObjectName(QStringLiteral("ViewBox"));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    box->fillParent();
    box->hide();

    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("PathLabel"));
    QFont bold = form.font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(blue);
    box->dockTop(label);

    box->OnClick = [&form] { form.ScrollBox1Click(); };
    form.ViewBox = box;
    form.PathLabel = label;
}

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

// Whether the picture is larger than the main window, frame included.
bool largerThanWindow(const TForm2 &form, const TImage &image)
{
    const QRect outer = form.frameGeometry();
    return image.height() > outer.height() || image.width() > outer.width();
}

// The current file of the pane: the focused entry joined to the folder when it is selected.
QString currentPath(const Pane &pane)
{
    return pane.fileList.fileName();
}

void liftIntoView(TForm2 &form, PaneView &target, PaneView &other)
{
    TImage &image = target.pane.image;
    // The same offsets as inside the frame, now from the view's visible corner.
    const QPoint offset = image.pos() - offsetInFrame(target.pane);
    const bool visible = !image.isHidden();
    image.setParent(form.ViewBox);
    image.move(offset);
    image.setVisible(visible);
    image.raise();
    setItemsVisible({&target, &other}, true);
    image.setStretch(false);
    image.setAutoSize(true);
}

} // namespace

PaneView paneView(TForm2 &form, int pane)
{
    if (pane == 1)
        return {form.pane1(), {form.paneMenus->pane1.printForm, form.paneMenus->pane1.saveWithThisSize}};
    return {form.pane2(), {form.paneMenus->pane2.printForm, form.paneMenus->pane2.saveWithThisSize}};
}

bool inView(const TForm2 &form, const TImage &image)
{
    return form.ViewBox && image.parentWidget() == form.ViewBox;
}

void toggle(TForm2 &form, PaneView &target, PaneView &other)
{
    if (!anySelected(target.pane.fileList))
        return;
    if (!form.ViewBox)
        create(form);
    form.PathLabel->setText(currentPath(target.pane));
    form.ViewBox->show();
    form.ViewBox->raise();
    if (!inView(form, target.pane.image)) {
        liftIntoView(form, target, other);
        // The neighbours are now wanted at their own size.
        PanePreview::readAround(target.pane);
        return;
    }
    form.ViewBox->hide();
    putIntoFrame(target.pane, true);
    putIntoFrame(other.pane, false);
    setItemsVisible({&target, &other}, false);
    for (PaneView *view : {&target, &other})
        view->pane.image.setStretch(view->pane.optionStretch.isChecked());
    target.pane.image.setAutoSize(false);
    PanePreview::readAround(target.pane);
}

void close(TForm2 &form, PaneView &first, PaneView &second)
{
    if (!form.ViewBox)
        return;
    form.ViewBox->hide();
    setItemsVisible({&first, &second}, false);
    for (PaneView *view : {&first, &second}) {
        if (!inView(form, view->pane.image))
            continue;
        putIntoFrame(view->pane, true);
        view->pane.image.setStretch(view->pane.optionStretch.isChecked());
        PanePreview::readAround(view->pane);
    }
}

void pressOnPicture(TForm2 &form, Pane &pane, QMouseEvent *event)
{
    TImage &image = pane.image;
    if (!inView(form, image) && event->button() == Qt::LeftButton) {
        pane.fileList.beginDragFrom(event->globalPosition().toPoint());
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && largerThanWindow(form, image)) {
        showHandCursor(form.HandCursor);
        // The new cursor shows at once, without waiting for the pointer to move.
        QCursor::setPos(QCursor::pos());
    }
    const QPoint pos = event->position().toPoint();
    form.LastMouseX = pos.x();
    form.LastMouseY = pos.y();
}

void moveOverPicture(TForm2 &form, TImage &image, QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        showDefaultCursor(form.HandCursor);
    } else if (largerThanWindow(form, image) && form.ViewBox) {
        showHandCursor(form.HandCursor);
        // Half the pointer's travel, truncated toward zero: the picture follows the pointer slowly.
        TScrollBox &box = *form.ViewBox;
        box.setHorzPosition(box.horzPosition() - (pos.x() - form.LastMouseX) / 2);
        box.setVertPosition(box.vertPosition() - (pos.y() - form.LastMouseY) / 2);
    }
    form.LastMouseX = pos.x();
    form.LastMouseY = pos.y();
}

void releaseOverPicture(TForm2 &form)
{
    showDefaultCursor(form.HandCursor);
}

int zoomedIn(int side)
{
    return int(qint64(side) * 105 / 100);
}

int zoomedOut(int side)
{
    return int(qint64(side) * 100 / 105);
}

void zoom(TForm2 &form, Pane &pane, QChar key)
{
    TImage &image = pane.image;
    if (!inView(form, image) || (key != QLatin1Char('+') && key != QLatin1Char('-')))
        return;
    image.setStretch(true);
    image.setAutoSize(false);
    if (key == QLatin1Char('+')) {
        if (image.height() > 3 * image.picture().height())
            return;
        image.resize(zoomedIn(image.width()), zoomedIn(image.height()));
    } else {
        image.resize(zoomedOut(image.width()), zoomedOut(image.height()));
    }
}

bool handCursorShown(const QCursor &hand)
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BitmapCursor
        && cursor->pixmap().cacheKey() == hand.pixmap().cacheKey();
}

void showHandCursor(const QCursor &hand)
{
    if (!handCursorShown(hand))
        QGuiApplication::setOverrideCursor(hand);
}

void showDefaultCursor(const QCursor &hand)
{
    // Only the hand this view set is taken back; a drag's own cursor stays.
    while (handCursorShown(hand))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace EnlargedView
