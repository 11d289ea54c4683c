// Fuzz target: the EMF reader of the picture loader.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TMetafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzGraphic::run<TMetafile>(data, size);
}
