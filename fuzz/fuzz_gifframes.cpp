// Fuzz target: the frames of a GIF picture that plays while it is shown, each drawn as it comes.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TGIFImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGraphic::ensureApplication(true);
    TGIFImage gif;
    try {
        gif.loadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Exception &) {
        return 0;
    }
    FuzzGraphic::playFrames(gif);
    return 0;
}
