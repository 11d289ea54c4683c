#include "platform/graphics/ConversionReader.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/sysutils/PictureFile.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// About this much memory for the rows in flight: a few hundred rows of a photo, far less
// than the picture, and enough for the encoder to run without waiting on each read.
constexpr qsizetype BandBytes = 1 << 20;

} // namespace

BitmapSource::BitmapSource(const QString &path)
{
    const std::shared_ptr<const PictureFile> file = PictureFile::open(path);
    if (file->read(0, 2) != "BM")
        throw EInvalidGraphic(QStringLiteral("Image bitmap incorrecte"));
    m_rows = BitmapRows::of(file);
    if (m_rows)
        return;
    // Every other kind of bitmap through the picture class, with its header and colour-table repairs.
    TBitmap bitmap;
    bitmap.loadFromFile(path);
    m_image = bitmap.image();
}

BitmapSource::~BitmapSource() = default;

QSize BitmapSource::size() const
{
    return m_rows ? m_rows->size() : m_image.size();
}

void BitmapSource::writeJpeg(QIODevice &device, int quality) const
{
    if (!m_rows) {
        JpegCodec::encodeTo(m_image, device, quality);
        return;
    }
    const int band = m_rows->rowsPerBand(BandBytes);
    std::vector<uchar> buffer(size_t(band) * size_t(m_rows->stride()));
    // The file's blue-green-red rows go to the encoder as they were read.
    JpegCodec::encodeBands(
        m_rows->size(), QImage::Format_BGR888, band,
        [&](int top, int count, const uchar **rows) { m_rows->readBand(top, count, buffer.data(), rows); },
        device, quality);
}

QImage readJpeg(const QString &path)
{
    TJPEGImage jpeg;
    jpeg.loadFromFile(path);
    // Asked of the header alone: a picture too large for a BMP file is not decoded for nothing.
    TBitmap::checkWritable(QSize(jpeg.width(), jpeg.height()));
    return jpeg.fullImage();
}

std::unique_ptr<TIcon> readIcon(const QString &path)
{
    auto icon = std::make_unique<TIcon>();
    icon->loadFromFile(path);
    return icon;
}

} // namespace ConversionReader
