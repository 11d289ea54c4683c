// Fuzz target: the GIF reader of the picture loader.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TGIFImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<TGIFImage>(data, size);
}
