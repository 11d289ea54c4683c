/*
 * A shortcut is one integer: a virtual key code in the low byte, with Shift, Ctrl and Alt flags
 * added to it. A key event becomes such a value by mapping its Qt key to the code, and a value
 * becomes text by mapping the code back to a Qt key that can be named. Both directions share one
 * pair table, with letters, digits and function keys handled by arithmetic. Zero means no key
 * throughout.
 */
#include "platform/controls/ShortCut.h"

#include "platform/desktop/PlatformTexts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <array>

namespace {

struct KeyPair {
    int virtualKey;
    int qtKey;
    // Tells apart keys that share a Qt key but not a code: Key_Plus has 107 on the keypad, and
    // Key_Minus has 109 there but 189 on the main keys.
    bool keypad;
};

// Keys whose virtual code differs from Qt's; letters and digits share their codes.
constexpr std::array keyPairs {
    KeyPair {8, Qt::Key_Backspace, false},
    KeyPair {9, Qt::Key_Tab, false},
    KeyPair {9, Qt::Key_Backtab, false},
    KeyPair {12, Qt::Key_Clear, false},
    KeyPair {13, Qt::Key_Return, false},
    KeyPair {13, Qt::Key_Enter, true},
    KeyPair {13, Qt::Key_Enter, false},
    KeyPair {19, Qt::Key_Pause, false},
    KeyPair {20, Qt::Key_CapsLock, false},
    KeyPair {27, Qt::Key_Escape, false},
    KeyPair {32, Qt::Key_Space, false},
    KeyPair {33, Qt::Key_PageUp, false},
    KeyPair {34, Qt::Key_PageDown, false},
    KeyPair {35, Qt::Key_End, false},
    KeyPair {36, Qt::Key_Home, false},
    KeyPair {37, Qt::Key_Left, false},
    KeyPair {38, Qt::Key_Up, false},
    KeyPair {39, Qt::Key_Right, false},
    KeyPair {40, Qt::Key_Down, false},
    KeyPair {44, Qt::Key_Print, false},
    KeyPair {45, Qt::Key_Insert, false},
    KeyPair {46, Qt::Key_Delete, false},
    KeyPair {93, Qt::Key_Menu, false},
    KeyPair {106, Qt::Key_Asterisk, true},
    KeyPair {107, Qt::Key_Plus, true},
    KeyPair {109, Qt::Key_Minus, true},
    KeyPair {110, Qt::Key_Period, true},
    KeyPair {110, Qt::Key_Comma, true},
    KeyPair {111, Qt::Key_Slash, true},
    KeyPair {144, Qt::Key_NumLock, false},
    KeyPair {145, Qt::Key_ScrollLock, false},
    KeyPair {186, Qt::Key_Semicolon, false},
    KeyPair {187, Qt::Key_Equal, false},
    KeyPair {188, Qt::Key_Comma, false},
    KeyPair {189, Qt::Key_Minus, false},
    KeyPair {190, Qt::Key_Period, false},
    KeyPair {191, Qt::Key_Slash, false},
    KeyPair {192, Qt::Key_QuoteLeft, false},
    KeyPair {219, Qt::Key_BracketLeft, false},
    KeyPair {220, Qt::Key_Backslash, false},
    KeyPair {221, Qt::Key_BracketRight, false},
    KeyPair {222, Qt::Key_Apostrophe, false},
};

constexpr int firstFunctionKey = 112; // F1; the key codes number F1 to F24 in a row, as Qt does.

// The Qt key and keypad flag for a virtual key code: the first pair names the key.
std::pair<int, bool> qtKeyOf(int virtualKey)
{
    // Letters must be upper case: 97, the code of a small "a", falls in the keypad range below and
    // reads as keypad 1.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return {virtualKey, false};
    if (virtualKey >= 96 && virtualKey <= 105)
        return {Qt::Key_0 + virtualKey - 96, true};
    if (virtualKey >= firstFunctionKey && virtualKey < firstFunctionKey + 24)
        return {Qt::Key_F1 + virtualKey - firstFunctionKey, false};
    // Table order matters where a code has several pairs: 13 is named as Return, not Enter, and 9
    // as Tab, not Backtab.
    for (const KeyPair &pair : keyPairs)
        if (pair.virtualKey == virtualKey)
            return {pair.qtKey, pair.keypad};
    return {0, false};
}

QString modifierText(const char *qtName)
{
    // Qt's own translation of its modifier names: "Maj", "Ctrl", "Alt" in French.
    return QCoreApplication::translate("QShortcut", qtName) + QLatin1Char('+');
}

QString keyText(int virtualKey)
{
    // A platform name takes precedence, and Qt's naming is used only when that is empty.
    const QString own = PlatformTexts::keyName(virtualKey);
    if (!own.isEmpty())
        return own;
    const auto [qtKey, keypad] = qtKeyOf(virtualKey);
    if (qtKey == 0)
        return {};
    const QKeyCombination combination(keypad ? Qt::KeypadModifier : Qt::NoModifier, Qt::Key(qtKey));
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

} // namespace

namespace ShortCut {

int virtualKey(int qtKey, bool keypad)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // The digit 7 gives 55 on the main keys and 103 on the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 96 + qtKey - Qt::Key_0 : qtKey;
    // F5 gives 112 + 4 = 116, and F24 gives 135, which still fits the low byte.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return firstFunctionKey + qtKey - Qt::Key_F1;
    // The keypad flag must match too. A keypad Left has no pair of its own, so the search runs
    // once more without the flag and finds 37. That second search cannot recurse again, as an
    // unknown main key returns 0.
    for (const KeyPair &pair : keyPairs)
        if (pair.qtKey == qtKey && pair.keypad == keypad)
            return pair.virtualKey;
    // A keypad key that the keypad has no code of its own for reads as the main key.
    return keypad ? virtualKey(qtKey, false) : 0;
}

int fromKeyEvent(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = virtualKey(event->key(), modifiers.testFlag(Qt::KeypadModifier));
    // Modifier keys pressed alone have no pair in the table, so they end here and yield no
    // shortcut.
    if (key == 0)
        return 0;
    int value = key;
    if (modifiers.testFlag(Qt::ShiftModifier))
        value |= Shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        value |= Ctrl;
    if (modifiers.testFlag(Qt::AltModifier))
        value |= Alt;
    return value;
}

QString toText(int shortCut)
{
    const QString key = keyText(shortCut & 0xFF);
    // A key without a name empties the whole text, so a bare "Ctrl+" is never returned.
    if (shortCut == 0 || key.isEmpty())
        return {};
    QString text;
    // The prefix order is fixed, whatever order the keys were pressed in: with English names,
    // Ctrl, Shift and A read "Shift+Ctrl+A".
    if (shortCut & Shift)
        text += modifierText("Shift");
    if (shortCut & Ctrl)
        text += modifierText("Ctrl");
    if (shortCut & Alt)
        text += modifierText("Alt");
    return text + key;
}

} // namespace ShortCut
