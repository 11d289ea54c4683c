// The picture of the file selected in a pane, the read-around of its neighbours, and files dropped
// on the window.

#include "panes/PanePreview.h"

#include "panes/HideDirectoryListBox.h"
#include "panes/Pane.h"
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
#include "platform/sysutils/FileNames.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <cmath>
#include <functional>

namespace PanePreview {

bool stretches(QSize natural, QSize frame)
{
    // Only a picture larger than its frame, border included, is stretched.
    return natural.height() > frame.height() || natural.width() > frame.width();
}

} // namespace PanePreview

// Loads `fileName` into the pane's picture, then runs `then`. The file is opened and read in the
// decode pool, so that a slow or stopped volume never holds the window, and loaded once that is
// done; a file the loader refuses shows the error box then. The kinds decoded whole only check
// their header in the load; their pixels are made by the read-ahead, and the picture shows when
// they come. A JPEG picture decodes its pixels only when it is drawn (in the frame or in the
// enlarged view), inside a paint where no error may pass: a failure there comes back once the
// paint is over and shows the error box, as a file the loader refuses does.
void Pane::loadShown(const QString &fileName, std::function<void()> then)
{
    TImage *image = m_picture;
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
    image->picture().loadInBackground(m_drive->drives().reads(), fileName, TGraphic::Pixels::Later, loaded);
}

PictureReadAhead::ScaleRule Pane::shownScale() const
{
    const QSize frame = m_frame->size();
    // Filling its frame, the control's size is the stretched picture's; anywhere else (the
    // view, or left at its own size in the frame) the picture shows at its own size.
    const bool fills = m_picture->parentWidget() == m_frame && m_frame->layout()
        && m_frame->layout()->indexOf(m_picture) >= 0;
    const qreal ratio = m_picture->devicePixelRatioF();
    const QSize area(int(std::ceil(m_picture->width() * ratio)), int(std::ceil(m_picture->height() * ratio)));
    return [=](QSize natural) {
        return fills && PanePreview::stretches(natural, frame) ? JpegCodec::scaleFor(natural, area) : 8;
    };
}

void Pane::readAround()
{
    const TFileListBox &list = *m_files;
    const QString current = list.fileName();
    if (current.isEmpty()) {
        // Nothing shown, nothing ahead: what was kept is let go.
        m_readAhead->request(QString(), {}, {});
        return;
    }
    const int index = list.itemIndex();
    const int ahead = m_readAhead->travelTo(index);
    // The next and the previous entry, then further in the direction of travel.
    QStringList paths;
    for (const int step : {ahead, -ahead, 2 * ahead, 3 * ahead}) {
        if (index + step >= 0 && index + step < list.count())
            paths << list.pathOf(index + step);
    }
    // Out of its frame (in the enlarged view) a photo shows a part of itself at its own
    // size: that part is painted first, and the whole is made meanwhile for the moves.
    const bool partShown = m_picture->parentWidget() != m_frame;
    m_readAhead->request(current, paths, shownScale(),
        partShown ? PictureReadAhead::Current::DecodeFirst : PictureReadAhead::Current::KeepOnly);
    // A picture already shown takes what is made for it at its new scale.
    m_readAhead->supply(m_picture->picture());
}

void Pane::showSelection(QLabel *pathLabel)
{
    const QString fileName = m_files->fileName();
    if (pathLabel)
        pathLabel->setText(fileName);
    m_picture->picture().clear();
    m_picture->setAutoSize(true);
    // A GIF's transparent colour and the alpha of the kinds that have one let the pane show through.
    m_picture->setTransparent(
        QStringList({QStringLiteral(".GIF"), QStringLiteral(".PNG"), QStringLiteral(".WEBP"),
                        QStringLiteral(".HEIC"), QStringLiteral(".HEIF"), QStringLiteral(".AVIF"),
                        QStringLiteral(".TIF"), QStringLiteral(".TIFF"), QStringLiteral(".JXL")})
            .contains(FileNames::upperExtension(fileName)));
    if (fileName.isEmpty() || !anySelected()) {
        readAround();
        return;
    }

    // The pane outlives its picture, and the rest runs only once the picture has loaded.
    loadShown(fileName, [this] {
        TPicture &picture = m_picture->picture();
        const QSize natural(picture.width(), picture.height());
        const bool stretch = PanePreview::stretches(natural, m_frame->size());
        m_stretch->setChecked(stretch);
        m_picture->setStretch(m_stretch->isChecked());
        m_picture->setVisible(true);
        // Asked once the stretch is decided, so that the kinds decoded whole are made at the size
        // they show; the picture then takes the pixels decoded ahead of this selection, when its
        // file has not changed since.
        readAround();
    });
}

void Pane::applyStretchBox()
{
    m_picture->setStretch(m_stretch->isChecked());
}

void Pane::openDroppedFile(const QString &fileName)
{
    // The whole name counts: Linux paths run far beyond 255 characters.
    m_files->setFileName(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    m_drive->setDrive(m_drive->drives().driveOf(m_files->directory()));
    m_folders->setDirectory(m_files->directory());

    const QString extension = FileNames::upperExtension(fileName);
    if (!extension.isEmpty()
        && QStringLiteral(".BMP.JPG.ICO.JPEG.GIF.PNG.WEBP.HEIC.HEIF.AVIF.TIF.TIFF.JXL").contains(extension)) {
        m_picture->picture().clear();
        loadShown(fileName);
    }
}
