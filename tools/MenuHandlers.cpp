// The opening rules of the pane menus.

#include "app/TForm2.h"
#include "platform/controls/TPopupMenu.h"
#include "tools/PaneMenus.h"

void TForm2::PopupMenu1Popup()
{
    auto pane = pane1();
    PaneMenus::applyOpeningRule(pane,
        {PopupMenu1->item(QStringLiteral("Printimage1")), PopupMenu1->item(QStringLiteral("ConvertIcoBmp1")),
            PopupMenu1->item(QStringLiteral("ConvertBmpJPG1")),
            PopupMenu1->item(QStringLiteral("Makewallpaper1"))},
        {PopupMenu1->item(QStringLiteral("Savewiththissize1")),
            PopupMenu2->item(QStringLiteral("Savewiththissize2"))});
}

void TForm2::PopupMenu2Popup()
{
    auto pane = pane2();
    PaneMenus::applyOpeningRule(pane,
        {PopupMenu2->item(QStringLiteral("Printpicture2")),
            PopupMenu2->item(QStringLiteral("convertIcoBmp2")),
            PopupMenu2->item(QStringLiteral("ConvertBmpJPG2")),
            PopupMenu2->item(QStringLiteral("MakeWallpaper2"))},
        {});
}
