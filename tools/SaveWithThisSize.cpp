#include "tools/SaveWithThisSize.h"

#include "app/TForm2.h"
#include "panes/PanePreview.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/PictureWriter.h"
#include "tools/EnlargedView.h"

#include <QPainter>

namespace SaveWithThisSize {

namespace {

// The picture over white at the size of its control, drawn as the view draws it: a bitmap
// stays opaque (its bottom-left colour is no hole), a zoomed picture is smoothed alike.
QImage shownPicture(const TImage &image)
{
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    image.drawPicture(painter);
    return shown;
}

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

void save(TForm2 &form, Pane &pane)
{
    if (EnlargedView::inView(form, pane.image)) {
        const QImage shown = shownPicture(pane.image);
        TSavePictureDialog &dialog = *form.SavePictureDialog1;
        dialog.InitialDir = pane.fileList.directory();
        // The content always matches the name: a JPEG current file is written as JPEG, a GIF or
        // an icon as that kind, a bitmap (or a pane without a current file) as a bitmap.
        if (const QString name = chooseName(dialog, pane.fileList.fileName()); !name.isEmpty())
            PictureWriter::save(shown, name, PictureWriter::carriedFrom(pane.image.picture()));
    }
    pane.fileList.update();
    form.ScrollBox1Click();
}

} // namespace SaveWithThisSize

void TForm2::Savewiththissize1Click()
{
    auto pane = pane1();
    SaveWithThisSize::save(*this, pane);
}

void TForm2::Savewiththissize2Click()
{
    auto pane = pane2();
    SaveWithThisSize::save(*this, pane);
}
