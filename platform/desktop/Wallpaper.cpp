#include "platform/desktop/Wallpaper.h"

#include "platform/desktop/WallpaperStrategy.h"
#include "platform/graphics/ConversionReader.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/SafeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(wallpaperLog, "brindlewick.wallpaper")

namespace Wallpaper {

namespace {

const QString copyPrefix = QStringLiteral("wallpaper-");

QString upperSuffix(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot + 1).toUpper() : QString();
}

// A new name for every copy: a desktop that caches the picture by its name must see the change.
QString newCopyName(const QString &extension)
{
    return storageFolder() + QLatin1Char('/') + copyPrefix
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('.') + extension;
}

QString storeCopy(const QString &path)
{
    if (!QDir().mkpath(storageFolder()))
        throw EFCreateError(QStringLiteral("Ne peut créer le dossier %1").arg(storageFolder()));
    const QString suffix = upperSuffix(path);
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG") || suffix == QLatin1String("PNG")) {
        const QString copy
            = newCopyName(suffix == QLatin1String("PNG") ? QStringLiteral("png") : QStringLiteral("jpg"));
        const std::unique_ptr<QFile> source = ConversionReader::openRegularFile(path);
        SafeFileWriter writer(copy);
        writer.open();
        QByteArray block;
        while (!(block = source->read(1 << 16)).isEmpty())
            writer.device().write(block);
        if (source->error() != QFileDevice::NoError)
            throw EFOpenError(QStringLiteral("Ne peut ouvrir le fichier %1").arg(path));
        writer.commit();
        return copy;
    }
    // Drawn as the program shows it (an icon at its standard size, a metafile at its own).
    ConversionReader::openRegularFile(path); // a fifo must not stall the loader
    TPicture picture;
    picture.loadFromFile(path);
    const QImage image = picture.graphic()->toImage();
    const QString copy = newCopyName(QStringLiteral("png"));
    SafeFileWriter writer(copy);
    writer.open();
    QImageWriter png(&writer.device(), "png");
    if (!png.write(image))
        throw EFCreateError(QStringLiteral("Ne peut créer le fichier %1").arg(copy));
    writer.commit();
    return copy;
}

void removeCopiesBut(const QString &kept)
{
    const QDir folder(storageFolder());
    for (const QString &name : folder.entryList({copyPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if (folder.filePath(name) != kept)
            QFile::remove(folder.filePath(name));
}

} // namespace

QString storageFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString blankPicture()
{
    const QString path = storageFolder() + QStringLiteral("/blank.png");
    if (QFileInfo::exists(path) || !QDir().mkpath(storageFolder()))
        return path;
    QImage black(64, 64, QImage::Format_RGB32);
    black.fill(Qt::black);
    try {
        writeFileSafely(path, [&black, &path](QIODevice &device) {
            if (!QImageWriter(&device, "png").write(black))
                throw EFCreateError(QStringLiteral("Ne peut créer le fichier %1").arg(path));
        });
    } catch (const Exception &error) {
        qCWarning(wallpaperLog, "%s", qPrintable(error.message()));
    }
    return path;
}

bool set(const QString &path)
{
    const auto strategy = WallpaperStrategy::forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        !qEnvironmentVariableIsEmpty("DISPLAY"), !qEnvironmentVariableIsEmpty("SWAYSOCK"));
    if (!strategy) {
        qCWarning(wallpaperLog, "no desktop here shows a wallpaper (XDG_CURRENT_DESKTOP \"%s\")",
            qPrintable(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
        return false;
    }
    QString copy;
    try {
        if (!path.isEmpty())
            copy = storeCopy(path);
    } catch (const Exception &error) {
        qCWarning(wallpaperLog, "%s: %s", qPrintable(path), qPrintable(error.message()));
        return false;
    }
    const QString failure = strategy->apply(copy);
    if (!failure.isEmpty()) {
        qCWarning(
            wallpaperLog, "%s wallpaper not set: %s", qPrintable(strategy->name()), qPrintable(failure));
        if (!copy.isEmpty())
            QFile::remove(copy);
        return false;
    }
    removeCopiesBut(copy);
    return true;
}

} // namespace Wallpaper
