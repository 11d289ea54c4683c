#include "platform/graphics/ConversionReader.h"

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ConversionReader {

// Non-blocking so that a fifo cannot stall the window; blocking again once the file is known regular.
std::unique_ptr<QFile> openRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status { };
    if (fd < 0)
        throw fileOpenError(path);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw fileOpenError(path);
    }
    ::fcntl(fd, F_SETFL, 0);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw fileOpenError(path);
    }
    return file;
}

namespace {

// The usual bitmap, uncompressed with 24 bits a pixel, read straight into a picture of the file's
// own byte order, row by row. A null picture for any other kind, which Qt's reader then takes.
QImage readPlainBitmap(QFile &file)
{
    const QByteArray header = file.peek(54);
    if (header.size() < 54)
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    const quint32 offset = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    if (infoSize < 40 || qFromLittleEndian<quint16>(bytes + 26) != 1
        || qFromLittleEndian<quint16>(bytes + 28) != 24 || qFromLittleEndian<quint32>(bytes + 30) != 0
        || width <= 0 || height == 0 || height == INT_MIN)
        return {};
    const qint64 rows = qAbs(qint64(height));
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    // The same limit as Qt's reader: a header may claim any size.
    if (stride * rows > qint64(QImageReader::allocationLimit()) * 1024 * 1024 || rows > INT_MAX
        || offset < 14 + infoSize || qint64(offset) + stride * rows > file.size())
        return {};
    QImage image(width, int(rows), QImage::Format_BGR888);
    if (image.isNull() || image.bytesPerLine() != stride || !file.seek(offset))
        return {};
    for (qint64 i = 0; i < rows; ++i) {
        const int y = int(height > 0 ? rows - 1 - i : i);
        if (file.read(reinterpret_cast<char *>(image.scanLine(y)), stride) != stride)
            return {};
    }
    return image;
}

} // namespace

QImage readBitmap(const QString &path)
{
    const std::unique_ptr<QFile> file = openRegularFile(path);
    if (file->peek(2) != "BM")
        throw EInvalidGraphic(QStringLiteral("Image bitmap incorrecte"));
    if (QImage plain = readPlainBitmap(*file); !plain.isNull())
        return plain;
    // Every other kind of bitmap through the picture class, with its header and colour-table repairs.
    TBitmap bitmap;
    bitmap.loadFromFile(path);
    return bitmap.image();
}

QImage readJpeg(const QString &path)
{
    TJPEGImage jpeg;
    jpeg.loadFromFile(path);
    return jpeg.fullImage();
}

std::unique_ptr<TIcon> readIcon(const QString &path)
{
    auto icon = std::make_unique<TIcon>();
    icon->loadFromFile(path);
    return icon;
}

} // namespace ConversionReader
