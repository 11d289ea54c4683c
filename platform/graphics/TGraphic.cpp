#include "platform/graphics/TGraphic.h"

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/MappedFile.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>

void TGraphic::loadFromFile(const QString &path)
{
    loadFromMappedFile(MappedFile::open(path));
}

void TGraphic::loadFromMappedFile(const std::shared_ptr<const MappedFile> &file)
{
    loadFromBytes(file->bytes());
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
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, width(), height()), true);
    return image;
}

void TGraphic::writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // A read-only file is never replaced, also not by root.
    if (QFile::exists(path) && isReadOnlyFile(path))
        throw fileCreateError(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fileCreateError(path);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw fileCreateError(path);
}
