#include "panes/PanePreview.h"

#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/sysutils/Drives.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>

namespace PanePreview {

QString extensionOf(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.mid(dot) : QString();
}

QString upperExtension(const QString &path)
{
    return extensionOf(path).toUpper();
}

static bool anySelected(const TFileListBox &list)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.selected(i))
            return true;
    return false;
}

void showSelection(Pane &pane, QLabel *pathLabel)
{
    const QString fileName = pane.fileList.fileName();
    if (pathLabel)
        pathLabel->setText(fileName);
    pane.image.picture().clear();
    pane.image.setAutoSize(true);
    pane.image.setTransparent(upperExtension(fileName) == QLatin1String(".GIF"));
    if (fileName.isEmpty() || !anySelected(pane.fileList))
        return;

    pane.image.picture().loadFromFile(fileName);
    // Only a picture larger than its frame, border included, is stretched.
    const bool stretch = pane.image.picture().height() > pane.frame.height()
        || pane.image.picture().width() > pane.frame.width();
    pane.optionStretch.setChecked(stretch);
    pane.image.setStretch(pane.optionStretch.isChecked());
    pane.image.setVisible(true);
}

void applyStretchBox(Pane &pane)
{
    pane.image.setStretch(pane.optionStretch.isChecked());
}

void openDroppedFile(Pane &pane, const QString &fileName)
{
    // The whole name counts: Linux paths run far beyond 255 characters.
    pane.fileList.setFileName(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    pane.lecteur.setDrive(Drives::instance().driveOf(pane.fileList.directory()));
    pane.repertList.setDirectory(pane.fileList.directory());

    const QString extension = upperExtension(fileName);
    if (!extension.isEmpty() && QStringLiteral(".BMP.JPG.ICO.JPEG.GIF").contains(extension)) {
        pane.image.picture().clear();
        pane.image.picture().loadFromFile(fileName);
    }
}

} // namespace PanePreview
