/*
 * Copies the X server's current cursor into an image over a connection opened for that one call,
 * and searches one image for the spot where another fits. The search compares only which pixels
 * have some alpha, so colours and shades may differ.
 */
#include "tests/fileops/x11/ShownCursor.h"

// Xlib's macros clash with Qt's names: included last, used only here.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

ShownCursor ShownCursor::now()
{
    ShownCursor shown;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return shown;
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        if (XFixesCursorImage *cursor = XFixesGetCursorImage(display)) {
            shown.picture = QImage(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
            // XFixes hands over each 32-bit pixel in an unsigned long, 8 bytes wide on 64-bit
            // Linux, so pixels are narrowed singly instead of block-copied.
            for (int y = 0; y < cursor->height; ++y)
                for (int x = 0; x < cursor->width; ++x)
                    shown.picture.setPixel(x, y, uint(cursor->pixels[y * cursor->width + x]));
            shown.hotSpot = QPoint(cursor->xhot, cursor->yhot);
            XFree(cursor);
        }
    }
    XCloseDisplay(display);
    return shown;
}

namespace {

bool matchesAt(const QImage &picture, const QImage &shown, const QPoint &at)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((qAlpha(picture.pixel(x, y)) > 0) != (qAlpha(shown.pixel(at.x() + x, at.y() + y)) > 0))
                return false;
    return true;
}

} // namespace

std::optional<QPoint> placeOf(const QImage &picture, const QImage &shown)
{
    // A picture 10 wide in one 12 wide is tried at x 0, 1 and 2.
    for (int y = 0; y + picture.height() <= shown.height(); ++y)
        for (int x = 0; x + picture.width() <= shown.width(); ++x)
            if (matchesAt(picture, shown, {x, y}))
                return QPoint(x, y);
    return std::nullopt;
}
