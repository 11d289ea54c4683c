/*
 * Tells picture kinds apart by two independent routes, a file's first bytes or its extension,
 * sharing no state. The byte tests look at no more than the first twelve bytes, and a shorter head
 * fails those it cannot fill. Both routes give Unknown when nothing matches.
 */
#include "platform/graphics/PictureKinds.h"

#include "platform/sysutils/FileNames.h"

#include <QStringList>

namespace PictureKinds {

namespace {

bool isHeifBrand(const QByteArray &brand)
{
    // The ISO base media file's major brands of still pictures and sequences that libheif reads.
    static const QList<QByteArray> brands
        = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
    return brands.contains(brand);
}

} // namespace

Kind sniff(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return Kind::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Kind::Gif;
    // RIFF also wraps other formats such as WAV, so bytes 8 to 11 decide; bytes 4 to 7 hold a
    // length.
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return Kind::WebP;
    // The explicit length keeps the zero byte in the mark: as a plain C string "MM\0*" would end
    // after two bytes and match any head starting with MM.
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return Kind::Tiff;
    // A bare code stream, or the ISO container with its signature box.
    if (head.startsWith("\xFF\x0A") || head.startsWith(QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12)))
        return Kind::JpegXl;
    // The box length in bytes 0 to 3 varies, so it is not compared; an MP4 video's "isom" brand
    // fails here.
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp" && isHeifBrand(head.mid(8, 4)))
        return Kind::Heif;
    if (head.startsWith("BM"))
        return Kind::Bitmap;
    return Kind::Unknown;
}

Kind ofExtension(const QString &extension)
{
    const QString upper = FileNames::upperAscii(extension);
    if (upper == QLatin1String("BMP"))
        return Kind::Bitmap;
    if (upper == QLatin1String("JPG") || upper == QLatin1String("JPEG"))
        return Kind::Jpeg;
    if (upper == QLatin1String("GIF"))
        return Kind::Gif;
    if (upper == QLatin1String("PNG"))
        return Kind::Png;
    if (upper == QLatin1String("WEBP"))
        return Kind::WebP;
    if (upper == QLatin1String("TIF") || upper == QLatin1String("TIFF"))
        return Kind::Tiff;
    if (upper == QLatin1String("HEIC") || upper == QLatin1String("HEIF") || upper == QLatin1String("AVIF"))
        return Kind::Heif;
    if (upper == QLatin1String("JXL"))
        return Kind::JpegXl;
    return Kind::Unknown;
}

bool convertsToJpeg(const QString &extension)
{
    // Matched exactly: ".PNG" is found, ".png" and "PNG" are not.
    static const QStringList extensions = {QStringLiteral(".PNG"), QStringLiteral(".WEBP"),
        QStringLiteral(".TIF"), QStringLiteral(".TIFF"), QStringLiteral(".HEIC"), QStringLiteral(".HEIF"),
        QStringLiteral(".AVIF"), QStringLiteral(".JXL")};
    return extensions.contains(extension);
}

} // namespace PictureKinds
