/*
 * Loads a picture from a path or an open file, with fallbacks for the kinds to override. An
 * immediate load by default passes the file's whole contents to loadFromBytes(), while
 * Pixels::Later takes the header route. toImage() works from the kind's own draw().
 */
#include "platform/graphics/TGraphic.h"

#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/PictureFile.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <QPainter>

void TGraphic::loadFromFile(const QString &path, Pixels pixels)
{
    loadFromOpenFile(PictureFile::open(path), pixels);
}

void TGraphic::loadFromOpenFile(const std::shared_ptr<const PictureFile> &file, Pixels pixels)
{
    if (pixels == Pixels::Later)
        loadHeaderFromPictureFile(file);
    else
        loadFromPictureFile(file);
}

QByteArray TGraphic::readWhole(const PictureFile &file)
{
    // These kinds are small files; a huge one named like them is not read whole.
    if (file.size() > PictureBudget::bytes())
        throw EInvalidGraphic(
            QStringLiteral("Fichier trop grand pour la mémoire de cet ordinateur (%1)").arg(file.path()));
    return file.read(0, file.size());
}

// TGIFImage overrides this to read only the head up front, so readWhole()'s size limit does not
// apply there.
void TGraphic::loadFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    loadFromBytes(readWhole(*file));
}

void TGraphic::saveToFile(const QString &path) const
{
    // Only bitmaps and JPEG pictures have a writer; the others are drawn into a bitmap first.
    Q_UNUSED(path);
    throw EInvalidGraphic(QStringLiteral("Opération non supportée"));
}

QImage TGraphic::toImage() const
{
    QImage image(width(), height(), QImage::Format_ARGB32_Premultiplied);
    // A zero width or height gives a null image, which a QPainter cannot paint on.
    if (image.isNull())
        return image;
    // QImage leaves new pixels uninitialised, and draw() may not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Passing true keeps the alpha: drawn opaque, TGIFImage and TDecodedImage first fill in a
    // background.
    draw(painter, QRectF(0, 0, width(), height()), true);
    return image;
}

void TGraphic::writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    writeFileSafely(path, [&bytes](QIODevice &device) { device.write(bytes); });
}
