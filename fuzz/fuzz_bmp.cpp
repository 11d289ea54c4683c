// Fuzz target: the BMP reader of the picture loader.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<TBitmap>(data, size);
}
