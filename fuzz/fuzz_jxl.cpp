// Fuzz target: JPEG XL pictures through libjxl, as the picture loader reads them.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TJxlImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<TJxlImage>(data, size);
}
