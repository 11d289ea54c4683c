#pragma once

// The two pane context menus: fourteen rows each, and the rule that adapts
// them to the pane's current file each time a menu opens or a shortcut runs.

#include "panes/Pane.h"

class TForm2;
class TMenuItem;
class TPopupMenu;

namespace PaneMenus {

// The items a pane's opening rule adapts.
struct RuleItems {
    TMenuItem *print = nullptr; // "Print image" / "Print Picture"
    TMenuItem *convertIcoBmp = nullptr; // "Convert Ico/Bmp"
    TMenuItem *convertBmpJpg = nullptr; // "Convert JPG/BMP" or "Convert BMP/JPG"
    TMenuItem *wallpaper = nullptr; // "Make Walpaper" or "Clear Walpaper"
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

// Builds PopupMenu1 and PopupMenu2 with their items, shortcuts and handlers, opened from
// their pane's list and picture, and returns them.
Menus create(TForm2 &form);

// The opening rule of a pane. `hiddenForIcons` are hidden when the current file is an icon
// (pane 1's rule hides both "Save with this size" items; pane 2's none).
void applyOpeningRule(Pane &pane, const RuleItems &items, std::initializer_list<TMenuItem *> hiddenForIcons);

} // namespace PaneMenus
