#include "panes/PanePreview.h"

#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <cmath>

namespace PanePreview {

static bool anySelected(const TFileListBox &list)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.selected(i))
            return true;
    return false;
}

// Loads `fileName` into the pane's picture. A JPEG picture reads its pixels only when it is drawn
// (in the frame or in the enlarged view), inside a paint where no error may pass: a failure there
// comes back once the paint is over and shows the error box, as a file the loader refuses does.
static void loadShown(Pane &pane, const QString &fileName)
{
    TPicture &picture = pane.image.picture();
    {
        // The kinds decoded whole check their header here; their pixels are made off the
        // window's thread by the read-ahead, and the picture shows when they come.
        const TDecodedImage::Deferring deferring;
        picture.loadFromFile(fileName);
    }
    if (const auto *decoded = qobject_cast<const TDecodedImage *>(picture.graphic())) {
        QObject::connect(
            decoded, &TDecodedImage::decodeFailed, &pane.image,
            [](const QString &message) {
                ErrorBox::report(std::make_exception_ptr(EInvalidGraphic(message)));
            },
            Qt::QueuedConnection);
    }
    if (const auto *jpeg = qobject_cast<const TJPEGImage *>(picture.graphic())) {
        QObject::connect(
            jpeg, &TJPEGImage::drawFailed, &pane.image,
            [](const QString &message) { ErrorBox::report(std::make_exception_ptr(EJPEG(message))); },
            Qt::QueuedConnection);
    }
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
            .contains(FileNames::upperExtension(fileName)));
    if (fileName.isEmpty() || !anySelected(pane.fileList)) {
        readAround(pane);
        return;
    }

    loadShown(pane, fileName);
    TPicture &picture = pane.image.picture();
    const QSize natural(picture.width(), picture.height());
    const bool stretch = stretches(natural, pane.frame.size());
    pane.optionStretch.setChecked(stretch);
    pane.image.setStretch(pane.optionStretch.isChecked());
    pane.image.setVisible(true);
    // Asked once the stretch is decided, so that the kinds decoded whole are made at the size they
    // show; the picture then takes the pixels decoded ahead of this selection, when its file has
    // not changed since.
    readAround(pane);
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

    const QString extension = FileNames::upperExtension(fileName);
    if (!extension.isEmpty()
        && QStringLiteral(".BMP.JPG.ICO.JPEG.GIF.PNG.WEBP.HEIC.HEIF.AVIF.TIF.TIFF.JXL").contains(extension)) {
        pane.image.picture().clear();
        loadShown(pane, fileName);
    }
}

} // namespace PanePreview
