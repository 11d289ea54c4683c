// Fuzz target: TIFF pictures through libtiff, as the loader reads them whole and as the preview
// reads them at a small size shown, which walks the page's reduced copies (its SubIFDs and the
// directories after it) and decodes the smallest one that covers that size.

#include "platform/graphics/TiffCodec.h"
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
    const TiffCodec::Input input = TiffCodec::Input::of(bytes);
    for (const int divisor : {0, 3}) {
        try {
            const DecodedPicture picture = divisor == 0
                ? TiffCodec::decode(input)
                : TiffCodec::decode(input, [divisor](QSize natural) { return natural / divisor; });
            draw(picture.image);
        } catch (const Exception &) {
            // A damaged or hostile file is refused with the program's error, as expected.
        }
    }
    return 0;
}
