#include "tools/SaveWithThisSize.h"

#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/BandedPictureWriter.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/jobs/JobProgress.h"
#include "tools/EnlargedView.h"

namespace SaveWithThisSize {

namespace {

// Runs the dialog for the pane's kind of file; the chosen name, or empty when cancelled.
QString chooseName(TSavePictureDialog &dialog, const QString &currentFile)
{
    const QString extension = PanePreview::upperExtension(currentFile);
    if (extension == QLatin1String(".JPG")) {
        dialog.DefaultExt = QStringLiteral("JPG");
        dialog.Filter = QStringLiteral("jpeg|*.jpg");
        dialog.FileName = currentFile;
    } else {
        dialog.Filter = QStringLiteral("image|*") + extension;
        dialog.DefaultExt = extension.mid(1);
    }
    return dialog.Execute() ? dialog.FileName : QString();
}

} // namespace

void save(const EnlargedView &view, TSavePictureDialog &dialog, Pane &pane)
{
    if (view.inView(pane.image)) {
        dialog.InitialDir = pane.fileList.directory();
        // The content always matches the name: a JPEG current file is written as JPEG, a GIF or
        // an icon as that kind, a bitmap (or a pane without a current file) as a bitmap.
        if (const QString name = chooseName(dialog, pane.fileList.fileName()); !name.isEmpty()) {
            NoProgress progress;
            BandedPictureWriter::save(pane.image.drawing(), pane.image.size(), name, progress, 0,
                PictureWriter::carriedFrom(pane.image.picture()));
        }
    }
    pane.fileList.update();
}

} // namespace SaveWithThisSize
