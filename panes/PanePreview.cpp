#include "panes/PanePreview.h"

#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/DecodePool.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <cmath>
#include <functional>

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

// Loads `fileName` into the pane's picture, then runs `then`. The file is opened and read in the
// decode pool, so that a slow or stopped volume never holds the window, and loaded once that is
// done; a file the loader refuses shows the error box then. The kinds decoded whole only check
// their header in the load; their pixels are made by the read-ahead, and the picture shows when
// they come. A JPEG picture decodes its pixels only when it is drawn (in the frame or in the
// enlarged view), inside a paint where no error may pass: a failure there comes back once the
// paint is over and shows the error box, as a file the loader refuses does.
static void loadShown(Pane &pane, const QString &fileName, std::function<void()> then = {})
{
    TImage *image = &pane.image;
    const auto loaded = [image, then = std::move(then)](const std::exception_ptr &error) {
        if (error) {
            ErrorBox::report(error);
            return;
        }
        const TGraphic *graphic = image->picture().graphic();
        if (const auto *decoded = qobject_cast<const TDecodedImage *>(graphic)) {
            QObject::connect(
                decoded, &TDecodedImage::decodeFailed, image,
                [](const QString &message) {
                    ErrorBox::report(std::make_exception_ptr(EInvalidGraphic(message)));
                },
                Qt::QueuedConnection);
        }
        if (const auto *jpeg = qobject_cast<const TJPEGImage *>(graphic)) {
            QObject::connect(
                jpeg, &TJPEGImage::drawFailed, image,
                [](const QString &message) { ErrorBox::report(std::make_exception_ptr(EJPEG(message))); },
                Qt::QueuedConnection);
        }
        if (then)
            then();
    };
    image->picture().loadInBackground(pane.readAhead.pool(), fileName, TGraphic::Pixels::Later, loaded);
}

bool stretches(QSize natural, QSize frame)
{
    // Only a picture larger than its frame, border included, is stretched.
    return natural.height() > frame.height() || natural.width() > frame.width();
}

PictureReadAhead::ScaleRule shownScale(const Pane &pane)
{
    const QSize frame = pane.frame.size();
    // Filling its frame, the control's size is the stretched picture's; anywhere else (the
    // view, or left at its own size in the frame) the picture shows at its own size.
    const bool fills = pane.image.parentWidget() == &pane.frame && pane.frame.layout()
        && pane.frame.layout()->indexOf(&pane.image) >= 0;
    const qreal ratio = pane.image.devicePixelRatioF();
    const QSize area(int(std::ceil(pane.image.width() * ratio)), int(std::ceil(pane.image.height() * ratio)));
    return [=](QSize natural) {
        return fills && stretches(natural, frame) ? JpegCodec::scaleFor(natural, area) : 8;
    };
}

void readAround(Pane &pane)
{
    const TFileListBox &list = pane.fileList;
    const QString current = list.fileName();
    if (current.isEmpty()) {
        // Nothing shown, nothing ahead: what was kept is let go.
        pane.readAhead.request(QString(), {}, {});
        return;
    }
    const int index = list.itemIndex();
    const int ahead = pane.readAhead.travelTo(index);
    // The next and the previous entry, then further in the direction of travel.
    QStringList paths;
    for (const int step : {ahead, -ahead, 2 * ahead, 3 * ahead}) {
        if (index + step >= 0 && index + step < list.count())
            paths << list.pathOf(index + step);
    }
    // Out of its frame (in the enlarged view) a photo shows a part of itself at its own
    // size: that part is painted first, and the whole is made meanwhile for the moves.
    const bool partShown = pane.image.parentWidget() != &pane.frame;
    pane.readAhead.request(current, paths, shownScale(pane),
        partShown ? PictureReadAhead::Current::DecodeFirst : PictureReadAhead::Current::KeepOnly);
    // A picture already shown takes what is made for it at its new scale.
    pane.readAhead.supply(pane.image.picture());
}

void showSelection(Pane &pane, QLabel *pathLabel)
{
    const QString fileName = pane.fileList.fileName();
    if (pathLabel)
        pathLabel->setText(fileName);
    pane.image.picture().clear();
    pane.image.setAutoSize(true);
    // A GIF's transparent colour and the alpha of the kinds that have one let the pane show through.
    pane.image.setTransparent(
        QStringList({QStringLiteral(".GIF"), QStringLiteral(".PNG"), QStringLiteral(".WEBP"),
                        QStringLiteral(".HEIC"), QStringLiteral(".HEIF"), QStringLiteral(".AVIF"),
                        QStringLiteral(".TIF"), QStringLiteral(".TIFF"), QStringLiteral(".JXL")})
            .contains(upperExtension(fileName)));
    if (fileName.isEmpty() || !anySelected(pane.fileList)) {
        readAround(pane);
        return;
    }

    // The pane's references stay valid while its picture lives, and the rest runs only then.
    loadShown(pane, fileName, [pane]() mutable {
        TPicture &picture = pane.image.picture();
        const QSize natural(picture.width(), picture.height());
        const bool stretch = stretches(natural, pane.frame.size());
        pane.optionStretch.setChecked(stretch);
        pane.image.setStretch(pane.optionStretch.isChecked());
        pane.image.setVisible(true);
        // Asked once the stretch is decided, so that the kinds decoded whole are made at the size
        // they show; the picture then takes the pixels decoded ahead of this selection, when its
        // file has not changed since.
        readAround(pane);
    });
}

void applyStretchBox(Pane &pane)
{
    pane.image.setStretch(pane.optionStretch.isChecked());
}

void openDroppedFile(Pane &pane, const QString &fileName)
{
    // The whole name counts: Linux paths run far beyond 255 characters.
    pane.fileList.setFileName(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    pane.lecteur.setDrive(pane.lecteur.drives().driveOf(pane.fileList.directory()));
    pane.repertList.setDirectory(pane.fileList.directory());

    const QString extension = upperExtension(fileName);
    if (!extension.isEmpty()
        && QStringLiteral(".BMP.JPG.ICO.JPEG.GIF.PNG.WEBP.HEIC.HEIF.AVIF.TIF.TIFF.JXL").contains(extension)) {
        pane.image.picture().clear();
        loadShown(pane, fileName);
    }
}

} // namespace PanePreview
