// The pane menus: their rows, each with the window's handler that runs it, and their opening rules.

#include "app/TForm2.h"
#include "platform/controls/ShortCut.h"
#include "platform/controls/TPopupMenu.h"
#include "tools/PaneMenus.h"

using PaneMenus::Role;
using ShortCut::ctrl;

// Builds both menus from row tables, publishes them as PopupMenu1 and PopupMenu2, and then
// connects their opening rules. It has to run before connectKeyHandlers(), which dereferences both
// menu pointers.
void TForm2::createPaneMenus()
{
    // Runs a handler of this window; commands that come with later tools have none yet.
    auto run = [this](void (TForm2::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    // Made first, because the two results below are stored in it; the opening handlers later read
    // their rules and items from it.
    paneMenus = std::make_unique<PaneMenus::Menus>();
    // A row of "-" has no handler and shortcut 0. Both tables use the same keys: Ctrl+C runs
    // Copier1Click here and Copier2Click in the other menu, so a key alone does not tell the pane.
    // Ctrl+V moves files; it does not paste.
    paneMenus->pane1 = PaneMenus::create(*this, "PopupMenu1",
        {
            {"effecer1", "Delete", ShortCut::DeleteKey, true, run(&TForm2::effecer1Click)},
            {"deplacer1", "Move", ctrl('V'), true, run(&TForm2::deplacer1Click)},
            {"Copier1", "Copy", ctrl('C'), true, run(&TForm2::Copier1Click)},
            {"renomer1", "Rename", ctrl('R'), true, run(&TForm2::renomer1Click)},
            {"N3", "-", 0, true, nullptr},
            {"Savewiththissize1", "Save with this size", 0, false, run(&TForm2::Savewiththissize1Click),
                Role::SaveWithThisSize},
            {"ConvertBmpJPG1", "Convert Bmp/JPG", 0, false, run(&TForm2::ConvertBmpJPG1Click),
                Role::ConvertBmpJpg},
            {"ConvertIcoBmp1", "Convert Ico/Bmp", 0, true, run(&TForm2::ConvertIcoBmp1Click),
                Role::ConvertIcoBmp},
            {"Makewallpaper1", "Make wallpaper", 0, true, run(&TForm2::Makewallpaper1Click), Role::Wallpaper},
            {"N4", "-", 0, true, nullptr},
            {"print21", "Print Form", ctrl('P'), false, run(&TForm2::print21Click), Role::PrintForm},
            {"Printimage1", "Print image", ctrl('I'), true, run(&TForm2::Printimage1Click), Role::Print},
            {"Printersetup1", "Printer setup", ctrl('S'), true, run(&TForm2::Printersetup1Click)},
            {"Update2", "Update", ShortCut::F5, true, run(&TForm2::Update2Click)},
            {"Undo1", "Undo", ctrl('Z'), true, run(&TForm2::UndoClick), Role::Undo},
        },
        *m_pane1);
    // Print Form, Printer setup and Undo run the same handlers as in pane 1's menu, since these
    // work on the window and not on one pane. The others need pane 2's own handler; note that
    // Update1 belongs here and Update2 to pane 1.
    paneMenus->pane2 = PaneMenus::create(*this, "PopupMenu2",
        {
            {"effacer2", "Delete", ShortCut::DeleteKey, true, run(&TForm2::effacer2Click)},
            {"Deplacer2", "Move", ctrl('V'), true, run(&TForm2::Deplacer2Click)},
            {"Copier2", "Copy", ctrl('C'), true, run(&TForm2::Copier2Click)},
            {"Renomer2", "Rename", ctrl('R'), true, run(&TForm2::Renomer2Click)},
            {"N1", "-", 0, true, nullptr},
            {"Savewiththissize2", "Save with this size", 0, false, run(&TForm2::Savewiththissize2Click),
                Role::SaveWithThisSize},
            {"ConvertBmpJPG2", "Convert Bmp/JPG", 0, false, run(&TForm2::ConvertBmpJPG2Click),
                Role::ConvertBmpJpg},
            {"convertIcoBmp2", "Convert Ico/Bmp", 0, true, run(&TForm2::convertIcoBmp2Click),
                Role::ConvertIcoBmp},
            {"MakeWallpaper2", "Make Wallpaper", 0, true, run(&TForm2::MakeWallpaper2Click), Role::Wallpaper},
            {"N2", "-", 0, true, nullptr},
            {"PrintReal1", "Print Form", ctrl('P'), false, run(&TForm2::print21Click), Role::PrintForm},
            {"Printpicture2", "Print Picture", ctrl('I'), true, run(&TForm2::Printpicture2Click),
                Role::Print},
            {"Printersetup2", "Printer setup", ctrl('S'), true, run(&TForm2::Printersetup1Click)},
            {"Update1", "Update", ShortCut::F5, true, run(&TForm2::Update1Click)},
            {"Undo2", "Undo", ctrl('Z'), true, run(&TForm2::UndoClick), Role::Undo},
        },
        *m_pane2);
    // These name the same menus that paneMenus holds, and must be set before the connects below
    // use them.
    PopupMenu1 = paneMenus->pane1.menu;
    PopupMenu2 = paneMenus->pane2.menu;
    // Unguarded: the menu guards its popup, and a shortcut's failure goes to the list's key handler.
    connect(PopupMenu1, &TPopupMenu::opening, this, &TForm2::PopupMenu1Popup, Qt::DirectConnection);
    // The direct connection runs the rule inside the signal, so it has finished when the menu's
    // emit returns.
    connect(PopupMenu2, &TPopupMenu::opening, this, &TForm2::PopupMenu2Popup, Qt::DirectConnection);
}

void TForm2::PopupMenu1Popup()
{
    // Pane 1's opening hands over the "Save with this size" items of both menus, so it can reach
    // an item of the other pane's menu as well.
    PaneMenus::applyOpeningRule(*m_pane1, paneMenus->pane1.rule,
        {paneMenus->pane1.saveWithThisSize, paneMenus->pane2.saveWithThisSize}, &undoHistory());
}

void TForm2::PopupMenu2Popup()
{
    // The list is empty here, unlike in PopupMenu1Popup: the two handlers are not mirror images.
    PaneMenus::applyOpeningRule(*m_pane2, paneMenus->pane2.rule, {}, &undoHistory());
}
