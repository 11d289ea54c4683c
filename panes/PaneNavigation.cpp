#include "panes/PaneNavigation.h"

#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"

#include <QComboBox>
#include <QHash>
#include <cerrno>

QString panePathOf(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

namespace PaneNavigation {

// The entry that means "nothing remembered for this drive".
static const QString nothingRemembered = QStringLiteral(" ");

QString maskForExtensionItem(int itemIndex)
{
    static const QStringList masks = {
        QStringLiteral("*.BMP;*.JPG;*.ICO;*.JPEG;*.GIF;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF;*.TIF;*.TIFF;*.JXL"),
        QStringLiteral("*.JPG"),
        QStringLiteral("*.BMP"),
        QStringLiteral("*.GIF"),
        QStringLiteral("*.ICO"),
    };
    return itemIndex >= 0 && itemIndex < masks.size() ? masks.at(itemIndex) : QString();
}

// Rebuilds the memory in the selector's order from what was remembered per drive root.
static void fillFolderMemory(Pane &pane, const QHash<QString, QString> &rememberedByRoot)
{
    pane.listPath.clear();
    for (int i = 0; i < pane.lecteur.count(); ++i) {
        const QString root = pane.lecteur.itemRoot(i);
        pane.listPath.addItem(rememberedByRoot.value(root, nothingRemembered), root);
    }
    pane.listPath.addItem(nothingRemembered);
}

void fillFolderMemory(Pane &pane)
{
    fillFolderMemory(pane, {});
}

void keepFolderMemoryWithDrives(Pane &pane)
{
    // Before start-up fills it the memory has no entry, and keeps none.
    if (pane.listPath.count() == 0)
        return;
    QHash<QString, QString> rememberedByRoot;
    for (int i = 0; i < pane.listPath.count(); ++i) {
        const QString root = pane.listPath.itemData(i).toString();
        if (!root.isEmpty())
            rememberedByRoot.insert(root, pane.listPath.itemText(i));
    }
    fillFolderMemory(pane, rememberedByRoot);
}

void rememberFolderOfDrive(Pane &pane)
{
    const int index = pane.lecteur.itemIndex();
    if (index < 0 || index >= pane.listPath.count())
        return;
    pane.listPath.setItemText(index, pane.repertList.directory());
    pane.listPath.setItemData(index, pane.lecteur.itemRoot(index));
}

void returnToRememberedFolder(Pane &pane)
{
    const int index = pane.lecteur.itemIndex();
    // An index without an entry reads as the empty text, which the folder list ignores.
    const QString remembered
        = index >= 0 && index < pane.listPath.count() ? pane.listPath.itemText(index) : QString();
    if (remembered == nothingRemembered)
        return;
    try {
        pane.repertList.setDirectory(remembered);
    } catch (const Exception &) {
        // The remembered folder is gone: land on the drive's root instead.
        pane.repertList.setDirectory(pane.lecteur.drive());
    }
}

void goToRoot(Pane &pane)
{
    pane.repertList.setDirectory(pane.lecteur.drive());
}

void goToParent(Pane &pane)
{
    CurrentFolder &current = pane.lecteur.drives().current();
    if (!pathExistsWithin(pane.lecteur.drives().reads(), pane.repertList.directory()))
        throw EInOutError(QStringLiteral("%1 ne répond pas").arg(pane.repertList.directory()), EIO);
    current.set(pane.repertList.directory());
    current.set(QStringLiteral(".."));
    pane.repertList.setDirectory(current.get());
}

void recoverFromMissingFile(Pane &pane)
{
    const QString fileName = pane.fileList.fileName();
    if (fileName.isEmpty())
        return;
    // A volume that does not answer at once keeps the pane where it is: it says so itself.
    const std::optional<bool> exists = pathExistsWithin(pane.lecteur.drives().reads(), fileName);
    if (!exists || *exists)
        return;
    // The current folder is where either pane moved or re-read last.
    const QString folder = pane.lecteur.drives().current().get();
    pane.lecteur.setDrive(pane.lecteur.drives().driveOf(folder));
    pane.repertList.setDirectory(folder);
}

void followFolderList(Pane &pane)
{
    pane.panePath = panePathOf(pane.repertList.directory());
}

void applyExtensionChoice(Pane &pane)
{
    const QString mask = maskForExtensionItem(pane.radioExt.itemIndex());
    if (!mask.isEmpty())
        pane.fileList.setMask(mask);
}

void refresh(Pane &pane)
{
    pane.fileList.update();
}

} // namespace PaneNavigation
