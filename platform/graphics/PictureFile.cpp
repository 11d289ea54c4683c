/*
 * Reads a picture from a path, letting only regular files through. The readers share
 * openRegularFile(), then differ: Qt reads bitmaps through the QFile, while JPEG pictures and
 * icons are read from a mapping of it. Each reader owns its QFile, and the mapping ends with it.
 */
#include "platform/graphics/PictureFile.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TIcon.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <QImageReader>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PictureFile {

// Non-blocking so that a fifo cannot stall the window; blocking again once the file is known regular.
std::unique_ptr<QFile> openRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status { };
    if (fd < 0)
        throw fileOpenError(path);
    // A directory, fifo or device may open but is refused here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw fileOpenError(path);
    }
    ::fcntl(fd, F_SETFL, 0);
    auto file = std::make_unique<QFile>();
    // Once open, the QFile closes the descriptor itself; until then it has to be closed by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw fileOpenError(path);
    }
    return file;
}

namespace {

// The file's bytes as a mapping that lives as long as `file`; empty for an empty file.
QByteArray mapped(QFile &file, const QString &path)
{
    const qint64 size = file.size();
    // A mapping of length zero would fail.
    if (size == 0)
        return {};
    const uchar *bytes = file.map(0, size);
    if (!bytes)
        throw fileOpenError(path);
    return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

} // namespace

QImage readBitmap(const QString &path)
{
    const QString invalid = QStringLiteral("Image bitmap incorrecte");
    const std::unique_ptr<QFile> file = openRegularFile(path);
    // Peeking leaves the position at 0, where the reader has to start.
    if (file->peek(2) != "BM")
        throw EInvalidGraphic(invalid);
    QImageReader reader(file.get(), "bmp");
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(invalid);
    return image;
}

QImage readJpeg(const QString &path)
{
    const std::unique_ptr<QFile> file = openRegularFile(path);
    // The pixels are decoded before the mapping goes away with the file.
    return JpegCodec::decode(mapped(*file, path), 8);
}

std::unique_ptr<TIcon> readIcon(const QString &path)
{
    const std::unique_ptr<QFile> file = openRegularFile(path);
    auto icon = std::make_unique<TIcon>();
    icon->loadFromBytes(mapped(*file, path));
    return icon;
}

} // namespace PictureFile
