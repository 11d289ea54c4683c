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
    TMenuItem *print; // "Print image" / "Print Picture"
    TMenuItem *convertIcoBmp; // "Convert Ico/Bmp"
    TMenuItem *convertBmpJpg; // "Convert JPG/BMP" or "Convert BMP/JPG"
    TMenuItem *wallpaper; // "Make Walpaper" or "Clear Walpaper"
};

// Builds PopupMenu1 and PopupMenu2 with their items, shortcuts and handlers.
void create(TForm2 &form);

// The opening rule of a pane. `hiddenForIcons` are hidden when the current file is an icon
// (pane 1's rule hides both "Save with this size" items; pane 2's none).
void applyOpeningRule(Pane &pane, const RuleItems &items, std::initializer_list<TMenuItem *> hiddenForIcons);

} // namespace PaneMenus
