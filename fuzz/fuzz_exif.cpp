// Fuzz target: a photo's EXIF block, read for its orientation and rewritten for a new picture,
// then carried by a small JPEG through every decode that turns it upright and into a new file.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/ExifData.h"
#include "platform/graphics/JpegCodec.h"

#include <QBuffer>

namespace {

// The block as a JPEG's first segment after its start of image.
QByteArray photoWith(const QByteArray &block)
{
    static const QByteArray picture = JpegCodec::encode(QImage(24, 16, QImage::Format_RGB32));
    const int length = int(block.size()) + 2;
    return picture.left(2) + char(0xFF) + char(0xE1) + char(length >> 8) + char(length & 0xFF) + block
        + picture.mid(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGraphic::ensureApplication();
    const QByteArray block(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)ExifData::orientation(block);
    (void)ExifData::forUprightPicture(block, QSize(300, 200));
    // A marker segment holds at most this much.
    if (block.size() > 65533)
        return 0;
    const QByteArray photo = photoWith(block);
    try {
        const JpegCodec::Header header = JpegCodec::readHeader(photo);
        (void)JpegCodec::decode(photo, 8);
        (void)JpegCodec::decode(photo, 1);
        (void)JpegCodec::decodeRegion(photo, 8, QRect(QPoint(3, 5), header.size / 2));
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        JpegCodec::encodeTo(
            QImage(header.size, QImage::Format_RGB32), written, 90, JpegCodec::readMarkers(photo));
    } catch (const Exception &) { }
    return 0;
}
