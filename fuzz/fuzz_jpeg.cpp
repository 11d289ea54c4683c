// Fuzz target: the JPEG reader of the picture loader.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TJPEGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<TJPEGImage>(data, size);
}
