// Fuzz target: the ICO reader of the picture loader.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TIcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<TIcon>(data, size);
}
