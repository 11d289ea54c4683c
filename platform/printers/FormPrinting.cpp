#include "platform/printers/FormPrinting.h"

#include "platform/printers/Printers.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace FormPrinting {

void printClientArea(QWidget &window, Printers &printers)
{
    const int resolution = printers.resolution();
    printers.beginDoc(window.windowTitle());
    try {
        // A size set just before must be laid out before the window is pictured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (window.layout())
            window.layout()->activate();
        const QImage image = window.grab().toImage();
        const QSize size(qRound(window.width() * double(resolution) / window.logicalDpiX()),
            qRound(window.height() * double(resolution) / window.logicalDpiY()));
        printers.drawCopies([&](QPainter &canvas) { canvas.drawImage(QRect(QPoint(0, 0), size), image); });
        printers.endDoc();
    } catch (...) {
        printers.abort();
        throw;
    }
}

} // namespace FormPrinting
