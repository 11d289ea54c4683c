#include "tools/PaneMenus.h"

#include "app/TForm2.h"
#include "fileops/SelectionCommands.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"

namespace PaneMenus {

namespace {

constexpr int Ctrl = 16384;

struct Row {
    const char *name;
    const char *caption;
    int shortCut;
    bool visible;
    void (TForm2::*handler)();
};

// Pane 1's menu. Commands that come with later tools have no handler yet.
const Row pane1Rows[] = {
    {"effecer1", "Delete", 46, true, &TForm2::effecer1Click},
    {"deplacer1", "Move", Ctrl + 'V', true, &TForm2::deplacer1Click},
    {"Copier1", "Copy", Ctrl + 'C', true, &TForm2::Copier1Click},
    {"renomer1", "Rename", Ctrl + 'R', true, &TForm2::renomer1Click},
    {"N3", "-", 0, true, nullptr},
    {"Savewiththissize1", "Save with this size", 0, false, &TForm2::Savewiththissize1Click},
    {"ConvertBmpJPG1", "Convert Bmp/JPG", 0, false, &TForm2::ConvertBmpJPG1Click},
    {"ConvertIcoBmp1", "Convert Ico/Bmp", 0, true, &TForm2::ConvertIcoBmp1Click},
    {"Makewallpaper1", "Make wallpaper", 0, true, &TForm2::Makewallpaper1Click},
    {"N4", "-", 0, true, nullptr},
    {"print21", "Print Form", Ctrl + 'P', false, &TForm2::print21Click},
    {"Printimage1", "Print image", Ctrl + 'I', true, &TForm2::Printimage1Click},
    {"Printersetup1", "Printer setup", Ctrl + 'S', true, &TForm2::Printersetup1Click},
    {"Update2", "Update", 116, true, &TForm2::Update2Click},
};

const Row pane2Rows[] = {
    {"effacer2", "Delete", 46, true, &TForm2::effacer2Click},
    {"Deplacer2", "Move", Ctrl + 'V', true, &TForm2::Deplacer2Click},
    {"Copier2", "Copy", Ctrl + 'C', true, &TForm2::Copier2Click},
    {"Renomer2", "Rename", Ctrl + 'R', true, &TForm2::Renomer2Click},
    {"N1", "-", 0, true, nullptr},
    {"Savewiththissize2", "Save with this size", 0, false, &TForm2::Savewiththissize2Click},
    {"ConvertBmpJPG2", "Convert Bmp/JPG", 0, false, &TForm2::ConvertBmpJPG2Click},
    {"convertIcoBmp2", "Convert Ico/Bmp", 0, true, &TForm2::convertIcoBmp2Click},
    {"MakeWallpaper2", "Make Wallpaper", 0, true, &TForm2::MakeWallpaper2Click},
    {"N2", "-", 0, true, nullptr},
    {"PrintReal1", "Print Form", Ctrl + 'P', false, &TForm2::print21Click},
    {"Printpicture2", "Print Picture", Ctrl + 'I', true, &TForm2::Printpicture2Click},
    {"Printersetup2", "Printer setup", Ctrl + 'S', true, &TForm2::Printersetup1Click},
    {"Update1", "Update", 116, true, &TForm2::Update1Click},
};

template<size_t N> TPopupMenu *buildMenu(TForm2 &form, const char *name, const Row (&rows)[N])
{
    auto *menu = new TPopupMenu(QLatin1String(name), &form);
    for (const Row &row : rows) {
        std::function<void()> onClick;
        if (row.handler)
            onClick = [&form, handler = row.handler] { (form.*handler)(); };
        TMenuItem *item
            = menu->addItem(QLatin1String(row.name), QLatin1String(row.caption), row.shortCut, onClick);
        item->setVisible(row.visible);
    }
    return menu;
}

// The pane's list and picture open its menu; the list runs its shortcuts.
void attachMenu(TPopupMenu *menu, TFileListBox &list)
{
    list.OnShortCut = [menu](QKeyEvent *event) { return menu->isShortCut(event); };
    list.OnContextPopup = [menu](const QPoint &globalPos) { menu->popup(globalPos); };
}

} // namespace

void create(TForm2 &form)
{
    form.PopupMenu1 = buildMenu(form, "PopupMenu1", pane1Rows);
    form.PopupMenu2 = buildMenu(form, "PopupMenu2", pane2Rows);
    form.PopupMenu1->OnPopup = [&form] { form.PopupMenu1Popup(); };
    form.PopupMenu2->OnPopup = [&form] { form.PopupMenu2Popup(); };
    attachMenu(form.PopupMenu1, *form.filtre_rep);
    attachMenu(form.PopupMenu2, *form.filtre_rep2);
    for (auto [image, menu] :
        {std::pair {form.Image1, form.PopupMenu1}, std::pair {form.Image2, form.PopupMenu2}}) {
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(image, &QWidget::customContextMenuRequested, image,
            [image, menu](const QPoint &pos) { menu->popup(image->mapToGlobal(pos)); });
    }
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
