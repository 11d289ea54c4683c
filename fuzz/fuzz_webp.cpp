// Fuzz target: still WebP pictures through libwebp, whole and at a scaled size as the preview
// asks for them, with the container's EXIF and colour-profile chunks read through libwebpdemux.

#include "platform/graphics/WebPCodec.h"
#include "platform/sysutils/Exceptions.h"

#include <QPainter>
#include <cstddef>
#include <cstdint>

namespace {

// Drawn small, as a pane shows a picture.
void draw(const QImage &image)
{
    QImage canvas(64, 48, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.drawImage(QRectF(canvas.rect()), image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const int divisor : {0, 5}) {
        try {
            const DecodedPicture picture = divisor == 0
                ? WebPCodec::decode(bytes)
                : WebPCodec::decode(bytes, [divisor](QSize natural) { return natural / divisor; });
            draw(picture.image);
        } catch (const Exception &) {
            // A damaged or hostile file is refused with the program's error, as expected.
        }
    }
    return 0;
}
