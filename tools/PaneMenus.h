#pragma once

// The two pane context menus: fourteen rows each, and the rule that adapts
// them to the pane's current file each time a menu opens or a shortcut runs.

#include <functional>

class Pane;
class QWidget;
class UndoHistory;
class TMenuItem;
class TPopupMenu;

namespace PaneMenus {

// What the program does with an item after the menu is built.
enum class Role { None, Print, ConvertIcoBmp, ConvertBmpJpg, Wallpaper, PrintForm, SaveWithThisSize, Undo };

// One row of a pane's menu: a separator ("-") or a command with its handler, none for commands
// that have no handler yet.
struct Row {
    const char *name;
    const char *caption;
    int shortCut;
    bool visible;
    std::function<void()> onClick;
    Role role = Role::None;
};

// The items a pane's opening rule adapts.
struct RuleItems {
    TMenuItem *print = nullptr; // "Print image" / "Print Picture"
    TMenuItem *convertIcoBmp = nullptr; // "Convert Ico/Bmp"
    TMenuItem *convertBmpJpg = nullptr; // "Convert JPG/BMP" or "Convert BMP/JPG"
    TMenuItem *wallpaper = nullptr; // "Make Walpaper" or "Clear Walpaper"
    TMenuItem *undo = nullptr; // "Undo Move of 12 files", or a disabled "Undo"
};

// The items of one pane's menu that the program changes after building it, kept as the
// menu is built so that nothing looks them up by name.
struct PaneMenu {
    TPopupMenu *menu = nullptr;
    RuleItems rule {};
    TMenuItem *printForm = nullptr; // "Print Form", shown while the view is open
    TMenuItem *saveWithThisSize = nullptr; // "Save with this size", likewise
};

struct Menus {
    PaneMenu pane1;
    PaneMenu pane2;
};

// Builds a pane's menu, owned by `owner`, with its items, shortcuts and handlers, opened from the
// pane's list and picture; its opening rule is the caller's to connect.
PaneMenu create(QWidget &owner, const char *name, std::initializer_list<Row> rows, Pane &pane);

// The opening rule of a pane. `hiddenForIcons` are hidden when the current file is an icon
// (pane 1's rule hides both "Save with this size" items; pane 2's none). The undo item names what
// `history` would undo; with nothing to undo it stays in its place, disabled, so that the menu
// keeps its rows where the hand expects them.
void applyOpeningRule(const Pane &pane, const RuleItems &items,
    std::initializer_list<TMenuItem *> hiddenForIcons, const UndoHistory *history = nullptr);

} // namespace PaneMenus
