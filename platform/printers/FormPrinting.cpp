#include "platform/printers/FormPrinting.h"

#include "platform/printers/Printers.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace FormPrinting {

void printClientArea(QWidget &window)
{
    // A size set just before must be laid out before the window is pictured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.layout())
        window.layout()->activate();
    const QImage image = window.grab().toImage();

    Printers &printers = Printers::instance();
    const int resolution = printers.resolution();
    const QSize size(qRound(window.width() * double(resolution) / window.logicalDpiX()),
        qRound(window.height() * double(resolution) / window.logicalDpiY()));
    printers.beginDoc(window.windowTitle());
    try {
        printers.canvas().drawImage(QRect(QPoint(0, 0), size), image);
        printers.endDoc();
    } catch (...) {
        printers.abort();
        throw;
    }
}

} // namespace FormPrinting
