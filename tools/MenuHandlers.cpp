// The opening rules of the pane menus.

#include "app/TForm2.h"
#include "platform/controls/TPopupMenu.h"
#include "tools/PaneMenus.h"

void TForm2::PopupMenu1Popup()
{
    // A named local is needed because applyOpeningRule takes the pane by non-const reference,
    // which cannot bind to a temporary.
    auto pane = pane1();
    PaneMenus::applyOpeningRule(
        pane, paneMenus->pane1.rule, {paneMenus->pane1.saveWithThisSize, paneMenus->pane2.saveWithThisSize});
}

void TForm2::PopupMenu2Popup()
{
    auto pane = pane2();
    PaneMenus::applyOpeningRule(pane, paneMenus->pane2.rule, {});
}
