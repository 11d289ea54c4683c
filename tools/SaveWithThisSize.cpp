#include "tools/SaveWithThisSize.h"

#include "panes/Pane.h"
#include "panes/PanePreview.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/BandedPictureWriter.h"
#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/sysutils/FileNames.h"
#include "tools/Conversion.h"
#include "tools/EnlargedView.h"

namespace SaveWithThisSize {

namespace {

// Runs the dialog for the pane's kind of file; the chosen name, or empty when cancelled.
QString chooseName(TSavePictureDialog &dialog, const QString &currentFile)
{
    const QString extension = FileNames::upperExtension(currentFile);
    if (extension == QLatin1String(".JPG")) {
        dialog.DefaultExt = QStringLiteral("JPG");
        dialog.Filter = QStringLiteral("jpeg|*.jpg");
        dialog.FileName = currentFile;
    } else if (PictureKinds::convertsToJpeg(extension)) {
        // The program writes none of these kinds: a HEIC or a PNG shown is saved as a JPEG, under
        // a JPEG name, so that the content matches the name.
        dialog.DefaultExt = QStringLiteral("JPG");
        dialog.Filter = QStringLiteral("jpeg|*.jpg");
        dialog.FileName = Conversion::replaceExtension(currentFile, QStringLiteral(".JPG"));
    } else {
        dialog.Filter = QStringLiteral("image|*") + extension;
        dialog.DefaultExt = extension.mid(1);
    }
    return dialog.Execute() ? dialog.FileName : QString();
}

} // namespace

// The dialog runs on the window's thread; the picture is taken as it is drawn now, so the writing
// on the worker never touches the control that the window paints. A failure or "Annuler" leaves
// the list and the view as they are, as a failure always did.
void save(const EnlargedView &view, TSavePictureDialog &dialog, Pane &pane, JobRunner &jobs,
    const std::function<void()> &thenClose)
{
    const auto readAgainAndClose = [own = &pane, thenClose] {
        own->reread();
        thenClose();
    };
    if (!view.inView(pane)) {
        readAgainAndClose();
        return;
    }
    dialog.InitialDir = pane.filesFolder();
    // The content always matches the name: a JPEG current file is written as JPEG, a GIF or an
    // icon as that kind, a bitmap (or a pane without a current file) as a bitmap.
    const QString name = chooseName(dialog, pane.currentFile());
    if (name.isEmpty()) {
        readAgainAndClose();
        return;
    }
    const PictureDrawing drawing = pane.pictureDrawing();
    const QSize size = pane.pictureSize();
    // A picture of the kinds decoded whole brings its markers with its pixels, made on the worker.
    const JpegCodec::Markers carried
        = drawing.carriesMarkers() ? JpegCodec::Markers {} : PictureWriter::carriedFrom(pane.picture());
    jobs.start(
        JobKind::Save, 1,
        [=](JobProgress &progress) {
            progress.beginFile(0, name);
            BandedPictureWriter::save(drawing, size, name, progress, 0,
                drawing.carriesMarkers() ? drawing.carriedMarkers() : carried);
        },
        readAgainAndClose);
}

} // namespace SaveWithThisSize
