// Fuzz target: the frames of an animated PNG through FFmpeg's APNG demuxer and decoder, as a
// shown picture plays them: up to a few rounds of its frames, each drawn small.

#include "platform/graphics/ApngFrames.h"
#include "platform/sysutils/Exceptions.h"

#include <QPainter>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        ApngFrames frames(bytes);
        QImage canvas(48, 32, QImage::Format_RGB32);
        for (int round = 0; round < 2; ++round) {
            QImage frame;
            int delayMs = 0;
            for (int i = 0; i < 64 && frames.next(&frame, &delayMs); ++i) {
                QPainter painter(&canvas);
                painter.drawImage(QRectF(canvas.rect()), frame);
            }
            frames.rewind();
        }
    } catch (const Exception &) {
        // A damaged or hostile file is refused with the program's error, as expected.
    }
    return 0;
}
