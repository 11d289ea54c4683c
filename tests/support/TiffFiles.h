#pragma once

// TIFF files written by libtiff for the suites and the benchmarks: RGB, grey or CMYK at 8 or
// 16 bits a sample, in strips or tiles, with an orientation tag, reduced copies (as SubIFDs of
// the page or as later directories) and an Exif directory holding the date a photo was taken.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <tiffio.h>
#include <vector>

namespace TiffFiles {

enum class Colours { Rgb, Rgba, Grey, Cmyk };
enum class Levels { None, SubIfds, Directories };

struct Options {
    Colours colours = Colours::Rgb;
    int bits = 8;
    bool tiled = false;
    int orientation = 1;
    uint16_t compression = COMPRESSION_NONE;
    // Each reduced copy halves the one before, down to this many halvings.
    int reducedCopies = 0;
    Levels levels = Levels::SubIfds;
    // An Exif directory with this date taken, when not empty.
    QByteArray dateTaken;
};

namespace detail {

inline void setFields(TIFF *tiff, QSize size, const Options &options, uint32_t subfileType)
{
    const int samples = options.colours == Colours::Grey ? 1 : options.colours == Colours::Rgb ? 3 : 4;
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subfileType);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(options.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, options.compression);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(options.orientation));
    switch (options.colours) {
    case Colours::Grey: TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK); break;
    case Colours::Cmyk:
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        break;
    case Colours::Rgba: {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        break;
    }
    default: TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB); break;
    }
    if (options.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(16));
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    }
}

// The samples of one pixel of `image` in the file's colours, big enough for 16 bits.
inline std::vector<uint16_t> samplesOf(QRgb pixel, const Options &options)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    switch (options.colours) {
    case Colours::Grey: return {uint16_t(qGray(pixel))};
    case Colours::Cmyk: {
        // The inverse of the reader's red = (255 - K) (255 - C) / 255.
        const int most = qMax(r, qMax(g, b));
        const auto ink
            = [most](int c) { return uint16_t(most == 0 ? 0 : 255 - (255 * c + most / 2) / most); };
        return {ink(r), ink(g), ink(b), uint16_t(255 - most)};
    }
    case Colours::Rgba: return {uint16_t(r), uint16_t(g), uint16_t(b), uint16_t(qAlpha(pixel))};
    default: return {uint16_t(r), uint16_t(g), uint16_t(b)};
    }
}

inline QByteArray rowOf(const QImage &image, int y, const Options &options)
{
    QByteArray row;
    for (int x = 0; x < image.width(); ++x) {
        for (const uint16_t sample : samplesOf(image.pixel(x, y), options)) {
            if (options.bits == 16) {
                const uint16_t wide = uint16_t(sample * 257);
                row.append(reinterpret_cast<const char *>(&wide), 2);
            } else {
                row.append(char(sample));
            }
        }
    }
    return row;
}

inline bool writePixels(TIFF *tiff, const QImage &image, const Options &options)
{
    if (!options.tiled) {
        for (int y = 0; y < image.height(); ++y) {
            QByteArray row = rowOf(image, y, options);
            if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
                return false;
        }
        return true;
    }
    const qsizetype pixelBytes = rowOf(image.copy(0, 0, 1, 1), 0, options).size();
    for (int ty = 0; ty < image.height(); ty += 16) {
        for (int tx = 0; tx < image.width(); tx += 16) {
            QByteArray tile(16 * 16 * pixelBytes, '\0');
            for (int y = 0; y < 16 && ty + y < image.height(); ++y) {
                const QByteArray row
                    = rowOf(image.copy(tx, ty + y, qMin(16, image.width() - tx), 1), 0, options);
                std::copy(row.begin(), row.end(), tile.begin() + y * 16 * pixelBytes);
            }
            if (TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) < 0)
                return false;
        }
    }
    return true;
}

} // namespace detail

// `image` as the TIFF file `path` (the pixels as stored: the orientation tag says how they stand
// upright). Its reduced copies are `image` halved, each of its own size.
inline bool write(const QString &path, const QImage &image, const Options &options = {})
{
    TIFF *tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        return false;
    std::vector<QImage> copies;
    QImage copy = image;
    for (int i = 0; i < options.reducedCopies; ++i) {
        copy = copy.scaled(
            (copy.width() + 1) / 2, (copy.height() + 1) / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        copies.push_back(copy);
    }
    bool written = true;
    detail::setFields(tiff, image.size(), options, 0);
    if (!copies.empty() && options.levels == Levels::SubIfds) {
        std::vector<toff_t> placeholders(copies.size(), 0);
        TIFFSetField(tiff, TIFFTAG_SUBIFD, uint16_t(copies.size()), placeholders.data());
    }
    written = written && detail::writePixels(tiff, image, options) && TIFFWriteDirectory(tiff);
    for (const QImage &reduced : copies) {
        detail::setFields(tiff, reduced.size(), options, FILETYPE_REDUCEDIMAGE);
        written = written && detail::writePixels(tiff, reduced, options) && TIFFWriteDirectory(tiff);
    }
    if (written && !options.dateTaken.isEmpty()) {
        // The Exif directory goes after the pages, and the first page is told where it is.
        toff_t exifOffset = 0;
        written = TIFFCreateEXIFDirectory(tiff) == 0
            && TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, options.dateTaken.constData())
            && TIFFWriteCustomDirectory(tiff, &exifOffset) && TIFFSetDirectory(tiff, 0)
            && TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset) && TIFFRewriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return written;
}

} // namespace TiffFiles
