/*
 * Encodes a picture in the format its target name calls for and puts it in place through a
 * SafeFileWriter. save() makes its checks first, then opens the writer, runs one encoder on its
 * device and commits last, so leaving early skips the commit. The GIF and icon encoders report
 * failure by returning false, which save() turns into an exception; nothing is read back from the
 * others, so only a throw stops the save there. carriedFrom() takes from the source picture the
 * markers that a caller passes to save(), where the JPEG encoder alone uses them.
 */
#include "platform/graphics/PictureWriter.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngBandWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "platform/sysutils/StreamErrors.h"

#include <QIODevice>
#include <QImageWriter>
#include <gif_lib.h>
#include <memory>
#include <vector>

namespace PictureWriter {

namespace {

constexpr int GifColours = 256;

// giflib's output callback: UserData is the device handed to EGifOpen. The count goes back as it
// is, since giflib compares it with the length it asked for to notice a failed write.
extern "C" int writeToDevice(GifFileType *gif, const GifByteType *bytes, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(bytes), length));
}

// Closes the GIF on the early returns of writeGif, which already report failure, so the error is
// dropped here.
struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFreer {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// The picture in at most 256 colours: giflib's median cut over the whole picture, then the
// rows written as indexes. Returns false when the library refuses.
bool writeGif(const QImage &image, QIODevice &device)
{
    // Alpha ends here: no transparent index is written, so the GIF is opaque.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    // Widened before multiplying: 50000 x 50000 pixels would overflow an int.
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indexes(pixels);
    for (int y = 0; y < height; ++y) {
        const uchar *row = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Scan lines may be padded, but giflib wants packed planes: at width 10, pixel (3, 2)
            // goes to 2 * 10 + 3 = 23.
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            red[i] = row[3 * x];
            green[i] = row[3 * x + 1];
            blue[i] = row[3 * x + 2];
        }
    }
    int colourCount = GifColours;
    // The map starts without colours and the quantiser fills it. It keeps its 256 entries even
    // when fewer are used, so the count returned in colourCount is not needed afterwards.
    std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(GifColours, nullptr));
    if (!map
        || GifQuantizeBuffer(unsigned(width), unsigned(height), &colourCount, red.data(), green.data(),
               blue.data(), indexes.data(), map->Colors)
            == GIF_ERROR)
        return false;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&device, writeToDevice, &error));
    if (!gif)
        return false;
    // giflib copies the map, which stays ours to free. The image has no table of its own (nullptr)
    // and uses the screen's.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return false;
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(gif.get(), indexes.data() + size_t(y) * size_t(width), width) == GIF_ERROR)
            return false;
    int closeError = 0;
    // Closing writes the end of the file, so its result counts as much as a row's. release() comes
    // first, or the deleter would close the same handle again.
    const bool closed = EGifCloseFile(gif.release(), &closeError) == GIF_OK;
    return closed;
}

bool writeIcon(const QImage &image, QIODevice &device)
{
    QImageWriter writer(&device, "ico");
    return writer.write(image);
}

// The rows go to the compressor a strip at a time, as the banded writer hands them over, so
// that the whole picture and the banded one give the same bytes.
void writePng(const QImage &image, QIODevice &device)
{
    // This asks about the pixel format, not the pixels: an opaque picture stored with alpha is
    // still written as RGBA.
    const bool alpha = image.hasAlphaChannel();
    PngBandWriter png(device, image.size(), alpha);
    JpegCodec::forEachStrip(image, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, false,
        [&png](const QImage &strip) { png.write(strip); });
    png.finish();
}

} // namespace

Kind kindFor(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "/a.b/photo" has its dot at 2 and its slash at 4,
    // hence no extension, and becomes a BMP. So does "photo.", whose extension is empty.
    const QString extension = dot > slash ? path.mid(dot + 1).toLower() : QString();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return Kind::Jpeg;
    if (extension == QLatin1String("gif"))
        return Kind::Gif;
    if (extension == QLatin1String("ico"))
        return Kind::Icon;
    if (extension == QLatin1String("png"))
        return Kind::Png;
    if (extension.isEmpty() || extension == QLatin1String("bmp"))
        return Kind::Bitmap;
    throw EFCreateError(QStringLiteral("Ne peut créer le fichier %1 : ce programme n'écrit pas d'image "
                                       ".%2 (il écrit .bmp, .jpg, .jpeg, .png, .gif et .ico)")
                            .arg(path, extension));
}

void save(const QImage &image, const QString &path, const JpegCodec::Markers &carried)
{
    if (image.isNull())
        throw fileCreateError(path);
    // Refused before the file is created: no name, not even a staging one, sees a byte.
    const Kind kind = kindFor(path);
    // writeBmp checks this too, but only once the writer is open.
    if (kind == Kind::Bitmap)
        TBitmap::checkWritable(image.size());
    SafeFileWriter writer(path);
    writer.open();
    bool written = true;
    switch (kind) {
    case Kind::Jpeg: JpegCodec::encodeTo(image, writer.device(), JpegCodec::DefaultQuality, carried); break;
    case Kind::Gif: written = writeGif(image, writer.device()); break;
    case Kind::Icon: written = writeIcon(image, writer.device()); break;
    case Kind::Png: writePng(image, writer.device()); break;
    case Kind::Bitmap: TBitmap::writeBmp(image, writer.device()); break;
    }
    if (!written)
        throw fileCreateError(path);
    writer.commit();
}

JpegCodec::Markers carriedFrom(const TPicture &picture)
{
    // A picture without a graphic fails both casts and carries nothing.
    if (const auto *decoded = qobject_cast<const TDecodedImage *>(picture.graphic()))
        return decoded->carriedMarkers();
    const auto *jpeg = qobject_cast<const TJPEGImage *>(picture.graphic());
    if (!jpeg || jpeg->empty())
        return {};
    return jpeg->carriedMarkers();
}

} // namespace PictureWriter
