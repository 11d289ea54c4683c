// Fuzz target: JPEG XL pictures through libjxl, as the picture loader reads them, then as a
// preview reads them; an animation plays on a clock that runs as fast as its frames decode.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TJxlImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGraphic::ensureApplication(true);
    FuzzGraphic::run<TJxlImage>(data, size);
    FuzzGraphic::readForPreview<TJxlImage>(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
