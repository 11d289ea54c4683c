// Fuzz target: PNG, WebP and TIFF pictures through Qt's readers, as the picture loader reads
// them. The input's first bytes choose the reader, as the loader's do; any other input goes to
// the PNG reader.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/TRasterImage.h"

namespace {

template<PictureKinds::Kind K> class RasterOf : public TRasterImage {
public:
    RasterOf()
        : TRasterImage(K)
    { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head(
        reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, PictureKinds::HeadBytes)));
    switch (PictureKinds::sniff(head)) {
    case PictureKinds::Kind::WebP: return FuzzGraphic::run<RasterOf<PictureKinds::Kind::WebP>>(data, size);
    case PictureKinds::Kind::Tiff: return FuzzGraphic::run<RasterOf<PictureKinds::Kind::Tiff>>(data, size);
    default: return FuzzGraphic::run<RasterOf<PictureKinds::Kind::Png>>(data, size);
    }
}
