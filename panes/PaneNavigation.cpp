// How a pane moves: drive choice with a folder remembered per drive, root and parent buttons, the
// folder list, the extension choice, and the opening at start-up.

#include "panes/PaneNavigation.h"

#include "panes/HideDirectoryListBox.h"
#include "panes/Pane.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"

#include <QComboBox>
#include <QDir>
#include <QHash>
#include <cerrno>
#include <optional>

namespace {

// The pane path of a folder: the folder with a trailing separator, a root staying as it is.
QString panePathOf(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The entry that means "nothing remembered for this drive".
const QString nothingRemembered = QStringLiteral(" ");

// The stored defaults name a drive and folder of another system; here they name nothing, so a
// first start falls back to the folder the program was started from.
void requireListedDrive(const TDriveComboBox &selector, const QString &root)
{
    for (int i = 0; i < selector.count(); ++i)
        if (selector.itemRoot(i) == root)
            return;
    throw makeInOutError(root, ENOENT);
}

void requireAbsoluteFolder(const QString &folder)
{
    if (!folder.startsWith(QLatin1Char('/')))
        throw makeInOutError(folder, ENOENT);
}

} // namespace

namespace PaneNavigation {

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

} // namespace PaneNavigation

void Pane::open(const QString &drive, const QString &folder)
{
    try {
        requireListedDrive(*m_drive, drive);
        m_drive->setDrive(drive);
        requireAbsoluteFolder(folder);
        m_folders->setDirectory(folder);
    } catch (const Exception &) {
        // Whatever the failed steps left as the current folder is where the pane opens, silently.
        const QString current = m_drive->drives().current().get();
        m_drive->setDrive(m_drive->drives().driveOf(current));
        m_folders->setDirectory(current);
    }
}

void Pane::readPendingFolder()
{
    m_folders->readPendingFolder();
}

void Pane::readPendingFiles()
{
    m_files->readPending();
}

// Rebuilds the memory in the selector's order from what was remembered per drive root.
void Pane::fillFolderMemory(const QHash<QString, QString> &rememberedByRoot)
{
    m_folderMemory->clear();
    for (int i = 0; i < m_drive->count(); ++i) {
        const QString root = m_drive->itemRoot(i);
        m_folderMemory->addItem(rememberedByRoot.value(root, nothingRemembered), root);
    }
    m_folderMemory->addItem(nothingRemembered);
}

void Pane::fillFolderMemory()
{
    fillFolderMemory({});
}

void Pane::keepFolderMemoryWithDrives()
{
    // Before start-up fills it the memory has no entry, and keeps none.
    if (m_folderMemory->count() == 0)
        return;
    QHash<QString, QString> rememberedByRoot;
    for (int i = 0; i < m_folderMemory->count(); ++i) {
        const QString root = m_folderMemory->itemData(i).toString();
        if (!root.isEmpty())
            rememberedByRoot.insert(root, m_folderMemory->itemText(i));
    }
    fillFolderMemory(rememberedByRoot);
}

void Pane::rememberFolderOfDrive()
{
    const int index = m_drive->itemIndex();
    if (index < 0 || index >= m_folderMemory->count())
        return;
    m_folderMemory->setItemText(index, m_folders->directory());
    m_folderMemory->setItemData(index, m_drive->itemRoot(index));
}

void Pane::returnToRememberedFolder()
{
    const int index = m_drive->itemIndex();
    // An index without an entry reads as the empty text, which the folder list ignores.
    const QString remembered
        = index >= 0 && index < m_folderMemory->count() ? m_folderMemory->itemText(index) : QString();
    if (remembered == nothingRemembered)
        return;
    try {
        m_folders->setDirectory(remembered);
    } catch (const Exception &) {
        // The remembered folder is gone: land on the drive's root instead.
        m_folders->setDirectory(m_drive->drive());
    }
}

void Pane::goToRoot()
{
    m_folders->setDirectory(m_drive->drive());
}

void Pane::goToParent()
{
    CurrentFolder &current = m_drive->drives().current();
    const QString folder = m_folders->directory();
    const std::optional<bool> exists = pathExistsWithin(m_drive->drives().reads(), folder);
    if (!exists)
        throw EInOutError(QStringLiteral("%1 ne répond pas").arg(folder), EIO);
    // A folder gone since says so as it always did. One that is there is not entered again on
    // the way up: its volume may stop answering between the question and the step, and the
    // parent is its path's own.
    if (!*exists)
        current.set(folder);
    // At its drive's root the way up stays there.
    const bool atRoot = m_drive->drives().driveOf(folder) == QDir::cleanPath(folder);
    current.set(atRoot ? folder : QDir::cleanPath(folder + QStringLiteral("/..")));
    m_folders->setDirectory(current.get());
}

void Pane::recoverFromMissingFile()
{
    const QString fileName = m_files->fileName();
    if (fileName.isEmpty())
        return;
    // A volume that does not answer at once keeps the pane where it is: it says so itself.
    const std::optional<bool> exists = pathExistsWithin(m_drive->drives().reads(), fileName);
    if (!exists || *exists)
        return;
    // The current folder is where either pane moved or re-read last.
    const QString folder = m_drive->drives().current().get();
    m_drive->setDrive(m_drive->drives().driveOf(folder));
    m_folders->setDirectory(folder);
}

void Pane::followFolderList()
{
    m_path = panePathOf(m_folders->directory());
}

void Pane::applyExtensionChoice()
{
    const QString mask = PaneNavigation::maskForExtensionItem(m_extensions->itemIndex());
    if (!mask.isEmpty())
        m_files->setMask(mask);
}
