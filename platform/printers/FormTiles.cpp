#include "platform/printers/FormTiles.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

FormTiles::FormTiles(QWidget &window, int resolution, int side)
    : m_window(window)
    , m_resolution(resolution)
    , m_side(qMax(1, side))
{
    // A size set just before must be laid out before the window is pictured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.layout())
        window.layout()->activate();
    m_columns = (window.width() + m_side - 1) / m_side;
    m_rows = (window.height() + m_side - 1) / m_side;
}

int FormTiles::paperX(int x) const
{
    return qRound(x * double(m_resolution) / m_window.logicalDpiX());
}

int FormTiles::paperY(int y) const
{
    return qRound(y * double(m_resolution) / m_window.logicalDpiY());
}

QSize FormTiles::printedSize() const
{
    return {paperX(m_window.width()), paperY(m_window.height())};
}

FormTile FormTiles::render(int index) const
{
    const int left = (index % m_columns) * m_side;
    const int top = (index / m_columns) * m_side;
    const QRect source = QRect(left, top, m_side, m_side) & m_window.rect();
    FormTile tile;
    // At the screen's pixels, as a grab of the window has them: a high-density screen prints finer.
    const qreal ratio = m_window.devicePixelRatioF();
    tile.image = QImage(source.size() * ratio, QImage::Format_RGB32);
    tile.image.setDevicePixelRatio(ratio);
    tile.image.fill(Qt::white);
    // A window kept from painting while it is printed (its image on the screen would be as large
    // as the window) still renders its children here: they are left out while updates are off.
    const bool frozen = !m_window.updatesEnabled();
    if (frozen)
        m_window.setUpdatesEnabled(true);
    m_window.render(
        &tile.image, QPoint(), QRegion(source), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (frozen)
        m_window.setUpdatesEnabled(false);
    tile.onPaper = QRect(QPoint(paperX(source.left()), paperY(source.top())),
        QPoint(paperX(source.right() + 1) - 1, paperY(source.bottom() + 1) - 1));
    return tile;
}

void FormTiles::draw(QPainter &canvas, const FormTile &tile)
{
    canvas.drawImage(tile.onPaper, tile.image);
}
