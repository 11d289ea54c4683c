/*
 * Paints one picture inside a widget and keeps the widget's size and repaints in step with it. A
 * change the picture reports goes through pictureChanged, which may resize the control and then
 * schedules a repaint. drawPicture and drawing both take the placement from destRect, so what is
 * painted and what is handed out agree.
 */
#include "platform/controls/TImage.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt delivers moves only while a button is held, and mouseMoved would miss a
    // plain hover.
    setMouseTracking(true);
    connect(&m_picture, &TPicture::changed, this, &TImage::pictureChanged);
}

TImage::~TImage() = default;

void TImage::setStretch(bool on)
{
    if (m_stretch != on) {
        m_stretch = on;
        update();
    }
}

void TImage::setCenter(bool on)
{
    if (m_center != on) {
        m_center = on;
        update();
    }
}

void TImage::setTransparent(bool on)
{
    if (m_transparent != on) {
        m_transparent = on;
        update();
    }
}

void TImage::setAutoSize(bool on)
{
    // An unchanged value is not skipped: setting it on again gives the control the picture's size
    // back after another resize.
    m_autoSize = on;
    applyAutoSize();
}

bool TImage::placedByLayout() const
{
    const QWidget *parent = parentWidget();
    // indexOf gives -1 for a widget the layout does not hold; such a widget may still size itself.
    return parent && parent->layout() && parent->layout()->indexOf(this) >= 0;
}

void TImage::applyAutoSize()
{
    // Comes before the early return, so that a layout asks for the new sizeHint even when the
    // control must not resize itself.
    updateGeometry();
    if (!m_autoSize || m_picture.empty() || placedByLayout())
        return;
    resize(m_picture.width(), m_picture.height());
}

QSize TImage::sizeHint() const
{
    if (m_autoSize && !m_picture.empty())
        return {m_picture.width(), m_picture.height()};
    return QWidget::sizeHint();
}

void TImage::pictureChanged()
{
    // A new graphic learns whether it is shown (for an animation frame nothing changes).
    if (TGraphic *graphic = m_picture.graphic())
        graphic->setShown(isVisible());
    // Frames of one size leave hint and size equal, which spares the layout work on each.
    if (m_autoSize && sizeHint() != size())
        applyAutoSize();
    update();
}

QRect TImage::destRect() const
{
    if (m_stretch)
        return rect();
    const QSize natural(m_picture.width(), m_picture.height());
    if (!m_center)
        return {QPoint(0, 0), natural};
    // A picture larger than the control gets a negative offset: 300 wide in 100 starts at -100, so
    // its middle shows.
    return {QPoint((width() - natural.width()) / 2, (height() - natural.height()) / 2), natural};
}

void TImage::paintEvent(QPaintEvent *event)
{
    const TGraphic *graphic = m_picture.graphic();
    if (!graphic || graphic->empty())
        return;
    QPainter painter(this);
    // Said to the painter so that the graphic learns which part of itself shows: a picture
    // far larger than the window (in the enlarged view) decodes only what is exposed.
    painter.setClipRect(event->rect());
    drawPicture(painter);
}

void TImage::drawPicture(QPainter &painter) const
{
    const TGraphic *graphic = m_picture.graphic();
    if (!graphic || graphic->empty())
        return;
    // Set in both directions, since the caller's painter may arrive with the hint already on.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_stretch);
    graphic->draw(painter, destRect(), m_transparent);
}

PictureDrawing TImage::drawing() const
{
    const TGraphic *graphic = m_picture.graphic();
    if (!graphic)
        return {};
    return PictureDrawing::of(*graphic, destRect(), m_transparent, m_stretch);
}

void TImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Covers a graphic present before the control shows; pictureChanged covers one that arrives
    // later.
    if (TGraphic *graphic = m_picture.graphic())
        graphic->setShown(true);
}

void TImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (TGraphic *graphic = m_picture.graphic())
        graphic->setShown(false);
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT doubleClicked();
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // Accepted before the signal, so a listener can still ignore the event and let it pass to the
    // parent.
    event->accept();
    Q_EMIT mousePressed(event);
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT mouseMoved(event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT mouseReleased(event);
}
