// Fuzz target: HEIC, HEIF and AVIF pictures through libheif, as the picture loader reads them,
// then as a preview reads them (the header, then a thumbnail or the picture at a small size).

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/THeifImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGraphic::run<THeifImage>(data, size);
    FuzzGraphic::readForPreview<THeifImage>(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
