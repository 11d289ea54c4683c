// Fuzz target: HEIC, HEIF and AVIF pictures through libheif, as the picture loader reads them.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/THeifImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<THeifImage>(data, size);
}
