#include "tools/PaneMenus.h"

#include "app/TForm2.h"
#include "fileops/SelectionCommands.h"
#include "panes/PanePreview.h"
#include "platform/controls/ShortCut.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"

namespace PaneMenus {

namespace {

using ShortCut::ctrl;

// What the program does with an item after the menu is built.
enum class Role { None, Print, ConvertIcoBmp, ConvertBmpJpg, Wallpaper, PrintForm, SaveWithThisSize };

struct Row {
    const char *name;
    const char *caption;
    int shortCut;
    bool visible;
    void (TForm2::*handler)();
    Role role = Role::None;
};

// Pane 1's menu. Commands that come with later tools have no handler yet.
const Row pane1Rows[] = {
    {"effecer1", "Delete", ShortCut::DeleteKey, true, &TForm2::effecer1Click},
    {"deplacer1", "Move", ctrl('V'), true, &TForm2::deplacer1Click},
    {"Copier1", "Copy", ctrl('C'), true, &TForm2::Copier1Click},
    {"renomer1", "Rename", ctrl('R'), true, &TForm2::renomer1Click},
    {"N3", "-", 0, true, nullptr},
    {"Savewiththissize1", "Save with this size", 0, false, &TForm2::Savewiththissize1Click,
        Role::SaveWithThisSize},
    {"ConvertBmpJPG1", "Convert Bmp/JPG", 0, false, &TForm2::ConvertBmpJPG1Click, Role::ConvertBmpJpg},
    {"ConvertIcoBmp1", "Convert Ico/Bmp", 0, true, &TForm2::ConvertIcoBmp1Click, Role::ConvertIcoBmp},
    {"Makewallpaper1", "Make wallpaper", 0, true, &TForm2::Makewallpaper1Click, Role::Wallpaper},
    {"N4", "-", 0, true, nullptr},
    {"print21", "Print Form", ctrl('P'), false, &TForm2::print21Click, Role::PrintForm},
    {"Printimage1", "Print image", ctrl('I'), true, &TForm2::Printimage1Click, Role::Print},
    {"Printersetup1", "Printer setup", ctrl('S'), true, &TForm2::Printersetup1Click},
    {"Update2", "Update", ShortCut::F5, true, &TForm2::Update2Click},
};

const Row pane2Rows[] = {
    {"effacer2", "Delete", ShortCut::DeleteKey, true, &TForm2::effacer2Click},
    {"Deplacer2", "Move", ctrl('V'), true, &TForm2::Deplacer2Click},
    {"Copier2", "Copy", ctrl('C'), true, &TForm2::Copier2Click},
    {"Renomer2", "Rename", ctrl('R'), true, &TForm2::Renomer2Click},
    {"N1", "-", 0, true, nullptr},
    {"Savewiththissize2", "Save with this size", 0, false, &TForm2::Savewiththissize2Click,
        Role::SaveWithThisSize},
    {"ConvertBmpJPG2", "Convert Bmp/JPG", 0, false, &TForm2::ConvertBmpJPG2Click, Role::ConvertBmpJpg},
    {"convertIcoBmp2", "Convert Ico/Bmp", 0, true, &TForm2::convertIcoBmp2Click, Role::ConvertIcoBmp},
    {"MakeWallpaper2", "Make Wallpaper", 0, true, &TForm2::MakeWallpaper2Click, Role::Wallpaper},
    {"N2", "-", 0, true, nullptr},
    {"PrintReal1", "Print Form", ctrl('P'), false, &TForm2::print21Click, Role::PrintForm},
    {"Printpicture2", "Print Picture", ctrl('I'), true, &TForm2::Printpicture2Click, Role::Print},
    {"Printersetup2", "Printer setup", ctrl('S'), true, &TForm2::Printersetup1Click},
    {"Update1", "Update", ShortCut::F5, true, &TForm2::Update1Click},
};

TMenuItem **slotFor(PaneMenu &built, Role role)
{
    switch (role) {
    case Role::Print: return &built.rule.print;
    case Role::ConvertIcoBmp: return &built.rule.convertIcoBmp;
    case Role::ConvertBmpJpg: return &built.rule.convertBmpJpg;
    case Role::Wallpaper: return &built.rule.wallpaper;
    case Role::PrintForm: return &built.printForm;
    case Role::SaveWithThisSize: return &built.saveWithThisSize;
    case Role::None: break;
    }
    return nullptr;
}

template<size_t N> PaneMenu buildMenu(TForm2 &form, const char *name, const Row (&rows)[N])
{
    PaneMenu built;
    built.menu = new TPopupMenu(QLatin1String(name), &form);
    for (const Row &row : rows) {
        std::function<void()> onClick;
        if (row.handler)
            onClick = [&form, handler = row.handler] { (form.*handler)(); };
        TMenuItem *item
            = built.menu->addItem(QLatin1String(row.name), QLatin1String(row.caption), row.shortCut, onClick);
        item->setVisible(row.visible);
        if (TMenuItem **slot = slotFor(built, row.role))
            *slot = item;
    }
    return built;
}

// The pane's list and picture open its menu; the list runs its shortcuts.
void attachMenu(TPopupMenu *menu, TFileListBox &list)
{
    list.OnShortCut = [menu](QKeyEvent *event) { return menu->isShortCut(event); };
    list.OnContextPopup = [menu](const QPoint &globalPos) { menu->popup(globalPos); };
}

} // namespace

Menus create(TForm2 &form)
{
    Menus menus {buildMenu(form, "PopupMenu1", pane1Rows), buildMenu(form, "PopupMenu2", pane2Rows)};
    menus.pane1.menu->OnPopup = [&form] { form.PopupMenu1Popup(); };
    menus.pane2.menu->OnPopup = [&form] { form.PopupMenu2Popup(); };
    attachMenu(menus.pane1.menu, *form.filtre_rep);
    attachMenu(menus.pane2.menu, *form.filtre_rep2);
    for (const auto &[target, popup] :
        {std::pair {form.Image1, menus.pane1.menu}, std::pair {form.Image2, menus.pane2.menu}}) {
        TImage *image = target;
        TPopupMenu *menu = popup;
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(image, &QWidget::customContextMenuRequested, image,
            [image, menu](const QPoint &pos) { menu->popup(image->mapToGlobal(pos)); });
    }
    return menus;
}

void applyOpeningRule(Pane &pane, const RuleItems &items, std::initializer_list<TMenuItem *> hiddenForIcons)
{
    items.print->setVisible(!SelectionCommands::selectedNames(pane.fileList).isEmpty());
    const QString extension = PanePreview::upperExtension(pane.fileList.fileName());
    const bool icon = extension == QLatin1String(".ICO");
    const bool jpg = extension == QLatin1String(".JPG");
    const bool bmp = extension == QLatin1String(".BMP");

    items.convertIcoBmp->setVisible(icon);
    if (icon)
        for (TMenuItem *item : hiddenForIcons)
            item->setVisible(false);
    if (jpg)
        items.convertBmpJpg->setCaption(QStringLiteral("Convert JPG/BMP"));
    if (bmp)
        items.convertBmpJpg->setCaption(QStringLiteral("Convert BMP/JPG"));
    items.convertBmpJpg->setVisible(jpg || bmp);
    items.wallpaper->setCaption(bmp ? QStringLiteral("Make Walpaper") : QStringLiteral("Clear Walpaper"));
}

} // namespace PaneMenus
