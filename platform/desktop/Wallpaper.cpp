#include "platform/desktop/Wallpaper.h"

#include "platform/desktop/WallpaperStrategy.h"
#include "platform/graphics/ConversionReader.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PngBandWriter.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/SafeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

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

bool keptAsItIs(const QString &suffix)
{
    return suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG")
        || suffix == QLatin1String("PNG");
}

// The picture's size as its decoder reads it from the header: what the file claims to be.
// A PNG file, which the picture loader does not read, is asked of Qt's reader.
QSize claimedSize(const QString &path, TPicture &picture)
{
    if (upperSuffix(path) != QLatin1String("PNG")) {
        picture.loadFromFile(path);
        return {picture.width(), picture.height()};
    }
    QImageReader reader(path, "png");
    const QSize size = reader.size();
    if (!reader.canRead() || size.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Image PNG incorrecte"));
    return size;
}

// Refuses what is no picture, or one too large to be decoded, before a byte is copied: a
// desktop handed such a copy would fail on it, or take the machine's memory decoding it.
void checkPicture(const QString &path, TPicture &picture)
{
    ConversionReader::openRegularFile(path); // a fifo must not stall the loader
    const QSize size = claimedSize(path, picture);
    if (!PictureBudget::fits(size, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(size));
}

void copyBytes(const QString &path, const QString &copy, JobProgress &progress)
{
    const std::unique_ptr<QFile> source = ConversionReader::openRegularFile(path);
    SafeFileWriter writer(copy);
    writer.open();
    const qint64 total = source->size();
    QByteArray block;
    while (!(block = source->read(1 << 20)).isEmpty()) {
        progress.stopIfCancelled();
        writer.device().write(block);
        progress.bytesDone(source->pos(), total);
    }
    if (source->error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Ne peut ouvrir le fichier %1").arg(path));
    writer.commit();
}

// The picture as PNG, a strip of rows at a time: only the decoded picture and one strip are held.
void encodePng(const QImage &image, const QString &copy, JobProgress &progress)
{
    constexpr int StripRows = 64;
    SafeFileWriter writer(copy);
    writer.open();
    PngBandWriter png(writer.device(), image.size(), image.hasAlphaChannel());
    for (int top = 0; top < image.height(); top += StripRows) {
        const int rows = qMin(StripRows, image.height() - top);
        png.write(image.copy(0, top, image.width(), rows));
        progress.bytesDone(top + rows, image.height());
        progress.stopIfCancelled();
    }
    png.finish();
    writer.commit();
}

// The photo's EXIF orientation, upright for any other picture.
int orientationOf(const TPicture &picture)
{
    const auto *jpeg = qobject_cast<const TJPEGImage *>(picture.graphic());
    if (!jpeg || !jpeg->file())
        return 1;
    return JpegCodec::readHeader(JpegCodec::Source(*jpeg->file())).orientation;
}

// A photo taken turned, as JPEG at the program's quality with its EXIF block (now saying upright)
// and colour profile: a desktop tool that ignores the orientation (xwallpaper, feh) would
// otherwise show it lying on its side. The rows go to the encoder as they are.
void encodeUprightJpeg(const TPicture &picture, const QString &copy, JobProgress &progress)
{
    const auto *jpeg = qobject_cast<const TJPEGImage *>(picture.graphic());
    QImage upright = jpeg->fullImage();
    if (upright.format() != QImage::Format_RGB888 && upright.format() != QImage::Format_RGB32)
        upright = std::move(upright).convertToFormat(QImage::Format_RGB32);
    constexpr int BandRows = 64;
    SafeFileWriter writer(copy);
    writer.open();
    JpegCodec::encodeBands(
        upright.size(), upright.format(), BandRows,
        [&](int top, int count, const uchar **rows) {
            if (top > 0) {
                progress.bytesDone(top, upright.height());
                progress.stopIfCancelled();
            }
            for (int i = 0; i < count; ++i)
                rows[i] = upright.constScanLine(top + i);
        },
        writer.device(), TJPEGImage::DefaultQuality, jpeg->carriedMarkers());
    progress.bytesDone(upright.height(), upright.height());
    progress.stopIfCancelled();
    writer.commit();
}

// Makes `path` and the folders above it; the system's reason (an errno) when it cannot, 0 once
// the folder is there.
int makeFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status { };
    if (::mkdir(name.constData(), 0777) == 0)
        return 0;
    int error = errno;
    if (error == EEXIST)
        return ::stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    const QString parent = QFileInfo(path).path();
    if (error != ENOENT || parent == path)
        return error;
    if (const int above = makeFolder(parent))
        return above;
    if (::mkdir(name.constData(), 0777) == 0)
        return 0;
    error = errno;
    return error == EEXIST && ::stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) ? 0 : error;
}

QString storeCopy(const QString &path, JobProgress &progress)
{
    TPicture picture;
    checkPicture(path, picture);
    if (const int error = makeFolder(storageFolder()))
        throw EFCreateError(
            QStringLiteral("Ne peut créer le dossier %1 : %2").arg(storageFolder(), systemErrorText(error)));
    const QString suffix = upperSuffix(path);
    if (suffix != QLatin1String("PNG") && orientationOf(picture) != 1) {
        const QString copy = newCopyName(QStringLiteral("jpg"));
        encodeUprightJpeg(picture, copy, progress);
        return copy;
    }
    if (keptAsItIs(suffix)) {
        const QString copy
            = newCopyName(suffix == QLatin1String("PNG") ? QStringLiteral("png") : QStringLiteral("jpg"));
        copyBytes(path, copy, progress);
        return copy;
    }
    // Drawn as the program shows it (an icon at its standard size, a metafile at its own).
    const QString copy = newCopyName(QStringLiteral("png"));
    encodePng(picture.graphic()->toImage(), copy, progress);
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
    if (QFileInfo::exists(path))
        return path;
    if (const int error = makeFolder(storageFolder())) {
        qCWarning(wallpaperLog, "%s",
            qPrintable(QStringLiteral("Ne peut créer le dossier %1 : %2")
                           .arg(storageFolder(), systemErrorText(error))));
        return path;
    }
    QImage black(64, 64, QImage::Format_RGB32);
    black.fill(Qt::black);
    try {
        writeFileSafely(path, [&black, &path](QIODevice &device) {
            QImageWriter png(&device, "png");
            if (!png.write(black))
                throw EFCreateError(
                    QStringLiteral("Ne peut créer le fichier %1 : %2")
                        .arg(
                            path, device.errorString().isEmpty() ? png.errorString() : device.errorString()));
        });
    } catch (const Exception &error) {
        qCWarning(wallpaperLog, "%s", qPrintable(error.message()));
    }
    return path;
}

bool set(const QString &path)
{
    NoProgress progress;
    return set(path, progress);
}

bool set(const QString &path, JobProgress &progress)
{
    const auto strategy = WallpaperStrategy::forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        !qEnvironmentVariableIsEmpty("DISPLAY"), !qEnvironmentVariableIsEmpty("SWAYSOCK"));
    if (!strategy) {
        qCWarning(wallpaperLog, "no desktop here shows a wallpaper (XDG_CURRENT_DESKTOP \"%s\")",
            qPrintable(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
        return false;
    }
    strategy->setProgress(progress);
    QString copy;
    try {
        if (!path.isEmpty())
            copy = storeCopy(path, progress);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &error) {
        qCWarning(wallpaperLog, "%s: %s", qPrintable(path), qPrintable(error.message()));
        return false;
    }
    if (progress.cancelled()) {
        // No desktop was told yet: the copy is nobody's.
        if (!copy.isEmpty())
            QFile::remove(copy);
        progress.stopIfCancelled();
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
