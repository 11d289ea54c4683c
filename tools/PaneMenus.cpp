/*
 * Builds a pane's menu from a table of rows, then adapts it to the pane's current file. The
 * builder keeps pointers to the items whose rows carry a role, and the opening rule works through
 * those pointers alone. Its caller must therefore supply the print, both convert and wallpaper
 * items; only undo may be null.
 */
#include "tools/PaneMenus.h"

#include "fileops/UndoHistory.h"
#include "panes/Pane.h"
#include "panes/PanePreview.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/sysutils/FileNames.h"

namespace PaneMenus {

namespace {

// Gives the address of the field inside `built`, so the caller can fill it; null means the row's
// item is not kept.
TMenuItem **slotFor(PaneMenu &built, Role role)
{
    switch (role) {
    case Role::Print: return &built.rule.print;
    case Role::ConvertIcoBmp: return &built.rule.convertIcoBmp;
    case Role::ConvertBmpJpg: return &built.rule.convertBmpJpg;
    case Role::Wallpaper: return &built.rule.wallpaper;
    case Role::PrintForm: return &built.printForm;
    case Role::SaveWithThisSize: return &built.saveWithThisSize;
    case Role::Undo: return &built.rule.undo;
    case Role::None: break;
    }
    return nullptr;
}

} // namespace

PaneMenu create(QWidget &owner, const char *name, std::initializer_list<Row> rows, Pane &pane)
{
    PaneMenu built;
    built.menu = new TPopupMenu(QLatin1String(name), &owner);
    for (const Row &row : rows) {
        TMenuItem *item = built.menu->addItem(
            QLatin1String(row.name), QLatin1String(row.caption), row.shortCut, row.onClick);
        item->setVisible(row.visible);
        // If two rows share a role, the later one's item is kept.
        if (TMenuItem **slot = slotFor(built, row.role))
            *slot = item;
    }
    // The pane's list and picture open the menu; the list runs its shortcuts.
    pane.attachMenu(*built.menu);
    return built;
}

void applyOpeningRule(const Pane &pane, const RuleItems &items,
    std::initializer_list<TMenuItem *> hiddenForIcons, const UndoHistory *history)
{
    // Without a history, the undo item keeps its caption and state.
    if (items.undo && history) {
        const QString caption = history->caption();
        items.undo->setCaption(caption.isEmpty() ? QStringLiteral("Undo") : caption);
        items.undo->setEnabled(!caption.isEmpty());
    }
    items.print->setVisible(!pane.selectedNames().isEmpty());
    const QString extension = FileNames::upperExtension(pane.currentFile());
    const bool icon = extension == QLatin1String(".ICO");
    const bool jpg = extension == QLatin1String(".JPG");
    const bool bmp = extension == QLatin1String(".BMP");

    items.convertIcoBmp->setVisible(icon);
    // This rule only hides these items; a later file of another kind does not bring them back
    // here.
    if (icon)
        for (TMenuItem *item : hiddenForIcons)
            item->setVisible(false);
    if (jpg)
        items.convertBmpJpg->setCaption(QStringLiteral("Convert JPG/BMP"));
    if (bmp)
        items.convertBmpJpg->setCaption(QStringLiteral("Convert BMP/JPG"));
    // The kinds that convert to JPEG as a BMP does are named after their extension: "Convert HEIC/JPG".
    const bool toJpeg = PictureKinds::convertsToJpeg(extension);
    // mid(1) drops the dot, so ".HEIC" gives "HEIC".
    if (toJpeg)
        items.convertBmpJpg->setCaption(QStringLiteral("Convert %1/JPG").arg(extension.mid(1)));
    // For other kinds the item is hidden with its last caption, which is set again before it next
    // shows.
    items.convertBmpJpg->setVisible(jpg || bmp || toJpeg);
    items.wallpaper->setCaption(bmp ? QStringLiteral("Make Walpaper") : QStringLiteral("Clear Walpaper"));
}

} // namespace PaneMenus
