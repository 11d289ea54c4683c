/*
 * Tells a real key release from one of a held key's repeats, first by Qt's flag, then by the X
 * server's key map.
 */
#include "platform/desktop/HeldKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <xcb/xcb.h>

namespace HeldKeys {

bool stillHeld(const QKeyEvent &release)
{
    if (release.isAutoRepeat())
        return true;
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // On X11 the scan code is the server's key code, 8 to 255.
    const quint32 code = release.nativeScanCode();
    if (!x11 || code < 8 || code > 255)
        return false;
    xcb_connection_t *connection = x11->connection();
    xcb_query_keymap_reply_t *keymap
        = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    // One bit per key: code 38 is bit 6 of byte 4. Without a reply the key counts as released.
    const bool down = keymap && (keymap->keys[code / 8] & (1u << (code % 8)));
    std::free(keymap);
    return down;
#else
    return false;
#endif
}

} // namespace HeldKeys
