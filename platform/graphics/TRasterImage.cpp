#include "platform/graphics/TRasterImage.h"

#include "platform/graphics/ApngFrames.h"
#include "platform/graphics/ExifData.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/graphics/TiffCodec.h"
#include "platform/graphics/WebPCodec.h"
#include "platform/sysutils/Exceptions.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QMovie>

namespace {

QByteArray formatOf(PictureKinds::Kind kind)
{
    switch (kind) {
    case PictureKinds::Kind::WebP: return QByteArrayLiteral("webp");
    case PictureKinds::Kind::Tiff: return QByteArrayLiteral("tiff");
    default: return QByteArrayLiteral("png");
    }
}

QString invalidText(PictureKinds::Kind kind)
{
    switch (kind) {
    case PictureKinds::Kind::WebP: return QStringLiteral("Image WebP incorrecte");
    case PictureKinds::Kind::Tiff: return QStringLiteral("Image TIFF incorrecte");
    default: return QStringLiteral("Image PNG incorrecte");
    }
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

// A block larger than a JPEG marker holds is not carried.
constexpr qsizetype MaxExifBytes = 65533 - 6;

// The TIFF structure of a PNG's "eXIf" chunk. Every length is checked against the file's end.
QByteArray pngExif(const QByteArray &bytes)
{
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        if (length > quint32(bytes.size() - at - 12))
            return {};
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "eXIf")
            return length <= MaxExifBytes ? bytes.mid(at + 8, length) : QByteArray();
        if (type == "IEND")
            return {};
        at += 12 + qsizetype(length);
    }
    return {};
}

} // namespace

TRasterImage::TRasterImage(PictureKinds::Kind kind)
    : m_kind(kind)
{
    m_pngTimer.setSingleShot(true);
    connect(&m_pngTimer, &QTimer::timeout, this, &TRasterImage::showNextPngFrame);
}

TRasterImage::~TRasterImage()
{
    // The movie reads from the device: it goes first.
    m_movie.reset();
}

// A still WebP and a TIFF go through their own libraries, which scale or pick a reduced copy;
// a PNG and an animated WebP through Qt's readers, which play their frames.
bool TRasterImage::readByQt(const QByteArray &bytes, PictureKinds::Kind kind)
{
    return kind == PictureKinds::Kind::Png
        || (kind == PictureKinds::Kind::WebP && WebPCodec::isAnimated(bytes));
}

DecodedPicture TRasterImage::decode(
    const QByteArray &bytes, PictureKinds::Kind kind, const DecodedPictures::ShownSize &shownFor)
{
    if (kind == PictureKinds::Kind::Tiff)
        return TiffCodec::decode(TiffCodec::Input::of(bytes), shownFor);
    if (!readByQt(bytes, kind))
        return WebPCodec::decode(bytes, shownFor);
    // An animation's canvas is judged by libwebp's reading of its header, before Qt's reader.
    if (kind == PictureKinds::Kind::WebP)
        (void)WebPCodec::claimed(bytes);
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, formatOf(kind));
    reader.setAutoTransform(true);
    PictureBudget::applyTo(reader);
    const QSize claimed = reader.size();
    if (claimed.isValid() && !PictureBudget::fits(claimed, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(claimed));
    const QImageIOHandler::Transformations readerTurns = reader.transformation();
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(invalidText(kind));

    DecodedPicture picture;
    if (kind == PictureKinds::Kind::Png)
        picture.carried = DecodedPicture::markersOf(pngExif(bytes), image.colorSpace().iccProfile());
    else
        picture.carried = DecodedPicture::markersOf(WebPCodec::exifOf(bytes), WebPCodec::iccOf(bytes));
    // A reader that does not read the EXIF orientation itself leaves it to us.
    const int orientation = ExifData::orientation(picture.carried.exif);
    if (readerTurns == QImageIOHandler::TransformationNone && orientation != ExifData::Upright) {
        image = PictureOrientation::upright(DecodedPicture::kept(image), orientation);
        if (image.isNull())
            throw EInvalidGraphic(PictureBudget::tooLargeText(claimed));
    }
    picture.image = std::move(image);
    return picture;
}

QSize TRasterImage::claimed(const QByteArray &bytes, PictureKinds::Kind kind)
{
    if (kind == PictureKinds::Kind::Tiff)
        return TiffCodec::claimed(TiffCodec::Input::of(bytes));
    if (kind == PictureKinds::Kind::WebP)
        return WebPCodec::claimed(bytes);
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, formatOf(kind));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        throw EInvalidGraphic(invalidText(kind));
    if (!PictureBudget::fits(stored, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(stored));
    // Turned a quarter by its orientation, the picture stands the other way.
    const QImageIOHandler::Transformations turns = reader.transformation();
    int orientation = ExifData::Upright;
    if (turns == QImageIOHandler::TransformationNone)
        orientation = ExifData::orientation(DecodedPicture::markersOf(pngExif(bytes), {}).exif);
    const bool transposed = (turns & QImageIOHandler::TransformationRotate90) || orientation >= 5;
    return transposed ? stored.transposed() : stored;
}

void TRasterImage::adopt(const QByteArray &bytes, DecodedPicture picture)
{
    auto device = std::make_unique<QBuffer>();
    device->setData(bytes);
    device->open(QIODevice::ReadOnly);
    int frames = 1;
    if (m_kind == PictureKinds::Kind::WebP && WebPCodec::isAnimated(bytes)) {
        QImageReader reader(device.get(), formatOf(m_kind));
        frames = qMax(1, reader.imageCount());
        device->seek(0);
    }

    // An animated PNG plays through its own reader; one that reader refuses shows its first frame.
    std::unique_ptr<ApngFrames> pngFrames;
    if (m_kind == PictureKinds::Kind::Png && ApngFrames::frameCountOf(bytes) > 1) {
        try {
            pngFrames = std::make_unique<ApngFrames>(bytes);
            frames = ApngFrames::frameCountOf(bytes);
        } catch (const Exception &) {
            pngFrames.reset();
        }
    }

    m_pngTimer.stop();
    m_pngFrames = std::move(pngFrames);
    m_movie.reset();
    m_device.reset();
    m_frameCount = frames;
    if (frames > 1) {
        m_device = std::move(device);
        m_movie = std::make_unique<QMovie>(m_device.get(), formatOf(m_kind));
        m_movie->setCacheMode(QMovie::CacheNone);
        connect(m_movie.get(), &QMovie::frameChanged, this, &TRasterImage::onFrameChanged);
    }
    setPicture(std::move(picture));
}

void TRasterImage::setShown(bool shown)
{
    if (m_pngFrames) {
        if (!shown)
            m_pngTimer.stop();
        else if (!m_pngTimer.isActive())
            m_pngTimer.start(0);
        return;
    }
    if (!m_movie)
        return;
    if (shown && m_movie->state() == QMovie::NotRunning)
        m_movie->start();
    else if (shown && m_movie->state() == QMovie::Paused)
        m_movie->setPaused(false);
    else if (!shown && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
}

bool TRasterImage::animating() const
{
    return (m_movie && m_movie->state() == QMovie::Running) || m_pngTimer.isActive();
}

void TRasterImage::showNextPngFrame()
{
    QImage frame;
    int delayMs = 0;
    bool shown = m_pngFrames->next(&frame, &delayMs);
    if (!shown) {
        // After the last frame, the first again, as a GIF loops.
        try {
            m_pngFrames->rewind();
            shown = m_pngFrames->next(&frame, &delayMs);
        } catch (const Exception &) {
            shown = false;
        }
    }
    if (!shown) {
        // A frame that does not decode ends the playing; the picture keeps what it shows.
        m_pngFrames.reset();
        return;
    }
    setFrame(frame);
    m_pngTimer.start(delayMs);
}

void TRasterImage::onFrameChanged()
{
    setFrame(m_movie->currentImage());
}
