#pragma once

// Whether a key is still held down on the keyboard, asked of the display server. A held key
// repeats as pairs of release and press; the X server stamps both of a pair alike, but Qt 6.4's
// X11 back end does not flag every such release as a repeat, so the flag alone would take a held
// key for many quick presses. The server's own key map says whether the key really came up.
// Under Wayland there is no server to ask: Qt makes a held key's repeats itself and flags each
// one, so there the flag is the whole answer.

class QKeyEvent;

namespace HeldKeys {

// True while the key of `release` is still down, that is when the release is one of a held
// key's repeats. False where the display server cannot be asked (the release is then real).
bool stillHeld(const QKeyEvent &release);

} // namespace HeldKeys
