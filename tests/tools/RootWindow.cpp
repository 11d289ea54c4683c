/*
 * Each call opens its own display connection, copies one root-window pixel into a client-side
 * image and closes the connection.
 */
#include "tests/tools/RootWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace RootWindow {

QColor pixel(const QByteArray &display, int x, int y)
{
    ::Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return {};
    QColor colour;
    if (XImage *image
        = XGetImage(connection, DefaultRootWindow(connection), x, y, 1, 1, AllPlanes, ZPixmap)) {
        // Keeps the low 24 bits: 0xff102030 becomes 0x102030.
        colour = QColor(QRgb(XGetPixel(image, 0, 0) & 0xffffff));
        XDestroyImage(image);
    }
    XCloseDisplay(connection);
    return colour;
}

} // namespace RootWindow
