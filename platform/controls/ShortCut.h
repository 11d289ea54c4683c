#pragma once

// A shortcut value: a virtual key code plus modifier flags, as menu
// items store it (Delete is 46, Ctrl+C 16451, F5 116), its text in the
// platform's French key names, and its reading from a Qt key press.

#include <QString>

class QKeyEvent;

namespace ShortCut {

enum Modifier { Shift = 0x2000, Ctrl = 0x4000, Alt = 0x8000 };

// Virtual key codes that menu rows name.
enum Key { DeleteKey = 46, F5 = 116 };

// Ctrl with a letter or digit key, whose virtual key code is its upper-case character.
constexpr int ctrl(char key)
{
    return Ctrl + key;
}

// The value for a key press; 0 for a key that has no virtual key code.
int fromKeyEvent(const QKeyEvent *event);
// The virtual key code of a Qt key (the keypad flag tells the numeric keypad's keys); 0 when none.
int virtualKey(int qtKey, bool keypad);
// "Ctrl+C", "Suppr", "Maj+F5"; empty for 0.
QString toText(int shortCut);

} // namespace ShortCut
