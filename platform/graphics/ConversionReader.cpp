#include "platform/graphics/ConversionReader.h"

#include "platform/graphics/ExifData.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TIcon.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/PictureFile.h"
#include "platform/sysutils/StreamErrors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ConversionReader {

// Non-blocking so that a fifo cannot stall the window; blocking again once the file is known regular.
std::unique_ptr<QFile> openRegularFile(const QString &path)
{
    const int fd = ::open(FileNames::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    NoProgress nobody;
    writeJpeg(device, quality, nobody);
}

void BitmapSource::writeJpeg(QIODevice &device, int quality, JobProgress &progress) const
{
    if (!m_rows) {
        // Held whole already: the encoder runs in one go.
        progress.stopIfCancelled();
        JpegCodec::encodeTo(m_image, device, quality);
        progress.bytesDone(m_image.height(), m_image.height());
        return;
    }
    const int height = m_rows->size().height();
    const int band = m_rows->rowsPerBand(BandBytes);
    std::vector<uchar> buffer(size_t(band) * size_t(m_rows->stride()));
    // The file's blue-green-red rows go to the encoder as they were read.
    JpegCodec::encodeBands(
        m_rows->size(), QImage::Format_BGR888, band,
        [&](int top, int count, const uchar **rows) {
            progress.stopIfCancelled();
            m_rows->readBand(top, count, buffer.data(), rows);
            progress.bytesDone(top + count, height);
        },
        device, quality);
}

namespace {

// Places rows of the upright picture in a BMP file, which holds them bottom-up, a band of
// neighbouring rows in one write. The rows come as the decoder gives them, in RGB.
class BmpRowPlacer {
public:
    BmpRowPlacer(QIODevice &device, QSize size, int orientation)
        : m_device(device)
        , m_size(size)
        , m_orientation(orientation)
        , m_headersSize(TBitmap::bmpHeaders(size).size())
        , m_stride(TBitmap::bmpStride(size.width()))
    { }

    // Rows `top` .. `top + count - 1` of the stored picture (as the orientation leaves rows and
    // columns: not a transposing one), `inStride` bytes apart.
    void place(int top, int count, const uchar *rows, qsizetype inStride)
    {
        m_band.resize(size_t(count) * size_t(m_stride));
        // Stored rows that stay in their order upright are bottom-up in the file: the band goes
        // in reversed, and a flipped picture's rows go in as they come.
        const bool flipped = PictureOrientation::flipsRows(m_orientation);
        for (int i = 0; i < count; ++i) {
            const uchar *in = rows + (flipped ? i : count - 1 - i) * inStride;
            uchar *out = m_band.data() + qsizetype(i) * m_stride;
            toBgr(in, out);
            if (PictureOrientation::mirrorsRows(m_orientation))
                PictureOrientation::mirrorRow(out, m_size.width());
        }
        const qint64 firstFileRow = flipped ? top : m_size.height() - top - count;
        // A row written elsewhere than its place would go unnoticed by the size check at the end.
        if (!m_device.seek(m_headersSize + firstFileRow * m_stride))
            throw EInOutError(systemErrorText(ESPIPE), ESPIPE);
        // A device that refuses bytes keeps its own error for its owner to report.
        (void)m_device.write(reinterpret_cast<const char *>(m_band.data()), qint64(m_band.size()));
    }

private:
    // Padding stays zero: the band's bytes beyond each row are never written otherwise.
    void toBgr(const uchar *in, uchar *out) const
    {
        for (int x = 0; x < m_size.width(); ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }

    QIODevice &m_device;
    QSize m_size;
    int m_orientation;
    qint64 m_headersSize;
    qsizetype m_stride;
    std::vector<uchar> m_band;
};

int rowsPerBand(QSize size)
{
    return int(qBound(qsizetype(1), BandBytes / (qsizetype(size.width()) * 3 + 1), qsizetype(size.height())));
}

} // namespace

JpegSource::JpegSource(const QString &path)
    : m_file(PictureFile::open(path))
    , m_header(JpegCodec::readHeader(*m_file))
{
    // Asked of the header alone: a picture that cannot be written is not decoded for nothing.
    TBitmap::checkWritable(m_header.size);
    if (!PictureBudget::fits(m_header.size, 3))
        throw EJPEG(PictureBudget::tooLargeText(m_header.size));
}

JpegSource::~JpegSource() = default;

void JpegSource::writeBmp(QIODevice &device) const
{
    NoProgress nobody;
    writeBmp(device, nobody);
}

void JpegSource::writeBmp(QIODevice &device, JobProgress &progress) const
{
    const QSize size = m_header.size;
    device.write(TBitmap::bmpHeaders(size));
    const auto report = [&](int top, int count) { progress.bytesDone(top + count, size.height()); };
    if (!PictureOrientation::transposes(m_header.orientation)) {
        BmpRowPlacer placer(device, size, m_header.orientation);
        JpegCodec::decodeStoredBands(
            *m_file, rowsPerBand(size), [&](int top, int count, const uchar *rows, qsizetype stride) {
                progress.stopIfCancelled();
                placer.place(top, count, rows, stride);
                report(top, count);
            });
        return;
    }
    // Rows become columns: the decoder's rows cannot be placed until the last one is in.
    const QImage upright = JpegCodec::decode(*m_file, 8);
    progress.stopIfCancelled();
    BmpRowPlacer placer(device, size, ExifData::Upright);
    const int band = rowsPerBand(size);
    for (int top = 0; top < size.height(); top += band) {
        progress.stopIfCancelled();
        const int count = qMin(band, size.height() - top);
        placer.place(top, count, upright.constScanLine(top), upright.bytesPerLine());
        report(top, count);
    }
}

bool holdsDecodedKind(const QString &path)
{
    switch (PictureKinds::sniff(PictureFile::open(path)->read(0, PictureKinds::HeadBytes))) {
    case PictureKinds::Kind::Png:
    case PictureKinds::Kind::WebP:
    case PictureKinds::Kind::Tiff:
    case PictureKinds::Kind::Heif:
    case PictureKinds::Kind::JpegXl: return true;
    default: return false;
    }
}

std::unique_ptr<TIcon> readIcon(const QString &path)
{
    auto icon = std::make_unique<TIcon>();
    icon->loadFromFile(path);
    return icon;
}

} // namespace ConversionReader
