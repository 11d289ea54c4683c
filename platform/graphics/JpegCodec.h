#pragma once

// libjpeg behind a few calls that throw EJPEG ("Erreur JPEG #%d", the library's
// message number) instead of letting the library end the process. Every colour
// space comes out as 24-bit RGB.
//
// A photo whose EXIF block gives an orientation other than upright is the upright picture
// here: its header gives the upright size, every decode gives upright pixels, and a region is
// a part of the upright picture, so that whoever shows, prints or converts it needs to know
// nothing of it.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <atomic>
#include <functional>

class QIODevice;

class PictureFile;

namespace JpegCodec {

// The quality of every JPEG the program writes: conversions, saves with this size and the
// wallpaper copy alike.
constexpr int DefaultQuality = 90;

// Where the compressed bytes come from: bytes in memory, or an opened file read from its
// start at every decode as the decoder asks (a file shortened meanwhile reads as cut short).
class Source {
public:
    Source(const QByteArray &bytes)
        : m_bytes(&bytes)
    { }
    Source(const PictureFile &file)
        : m_file(&file)
    { }
    const QByteArray *bytes() const { return m_bytes; }
    const PictureFile *file() const { return m_file; }

    // A file decode that gives up with EJPEG once `flag` is set (checked at each read from
    // the file), for work whose result is no longer wanted.
    Source &cancelledBy(const std::atomic<bool> *flag)
    {
        m_cancel = flag;
        return *this;
    }
    const std::atomic<bool> *cancel() const { return m_cancel; }

private:
    const QByteArray *m_bytes = nullptr;
    const PictureFile *m_file = nullptr;
    const std::atomic<bool> *m_cancel = nullptr;
};

struct Header {
    QSize size; // upright
    bool progressive = false;
    int orientation = 1; // EXIF, 1..8
};

// What a JPEG written from a photo carries over from it: the EXIF block (the first APP1 payload
// starting "Exif\0\0"; empty when none) and the colour profile's APP2 "ICC_PROFILE" chunks in
// their order, each payload as it was (none when there are more than the 255 that the format
// numbers: such a profile cannot be whole). Reading them keeps nothing else of the header.
struct Markers {
    QByteArray exif;
    QList<QByteArray> icc;
    bool isEmpty() const { return exif.isEmpty() && icc.isEmpty(); }
};

// What a decode read besides the pixels.
struct DecodeInfo {
    int warnings = 0; // libjpeg warnings, such as a file cut short (#120)
    int scansRead = 0; // scans taken in before the output was made
    bool stoppedEarly = false;
    int segmentsKept = 0; // metadata segments held from the header (the EXIF block, profile chunks)
};

Header readHeader(const Source &data);

// The photo's EXIF block and colour profile; EJPEG when the header cannot be read.
Markers readMarkers(const Source &data);

// The smallest scale n/8 (n = 1..8) whose decoded size covers `target` in both directions;
// 8 when even the full size does not.
int scaleFor(QSize natural, QSize target);

// The size of the picture decoded at scale n/8 (the library rounds each side up).
QSize scaledSize(QSize natural, int scaleNum);

// Decodes the whole picture at scale n/8. A progressive file at scale 1/8 is read only until
// every component's DC coefficients are in (their first scan): at that scale little else
// shows. A picture whose decoded size is beyond the memory budget is refused with EJPEG.
QImage decode(const Source &data, int scaleNum, DecodeInfo *info = nullptr);

// Decodes only `region` (in pixels of the picture at scale n/8): the columns outside it are
// not produced, the rows above it are skipped and the rows below it are not read. The
// result has the region's size (the region is first cut to the picture).
QImage decodeRegion(const Source &data, int scaleNum, QRect region, DecodeInfo *info = nullptr);

// The same without the early stop, for comparing against it.
QImage decodeAllScans(const Source &data, int scaleNum, DecodeInfo *info = nullptr);

// Rows handed over by the decoder a band at a time, top to bottom: `count` rows from row `top`,
// `stride` bytes apart, valid until the call returns. An exception from it ends the decoding.
using BandSink = std::function<void(int top, int count, const uchar *rows, qsizetype stride)>;

// Decodes the whole picture at full size in 24-bit RGB, `bandRows` at a time, as it is stored
// (before its orientation applies: the caller places the rows), the same pixels as decode() at
// scale 8/8 gives without ever holding more than a band. Returns the orientation.
int decodeStoredBands(const Source &data, int bandRows, const BandSink &sink, DecodeInfo *info = nullptr);

// Baseline colour JPEG with the library's defaults at `quality`.
QByteArray encode(const QImage &image, int quality = DefaultQuality);
// The same, streamed into `device` as the rows are compressed, carrying `carried` from the
// photo it was made from (its EXIF block told that the picture is upright at its new size). A
// device that refuses bytes keeps its own error for its owner to report.
void encodeTo(
    const QImage &image, QIODevice &device, int quality = DefaultQuality, const Markers &carried = {});

// Rows handed to the encoder a band at a time, top to bottom: the call sets `rows[i]` to where
// row `top + i` begins, each valid until the next call. An exception from it ends the encoding.
using BandSource = std::function<void(int top, int count, const uchar **rows)>;

// Baseline colour JPEG of a picture of `size` whose rows come from `source`, `bandRows` at a
// time, laid out as `format` (RGB888, BGR888 or RGB32: the library reads them as they are),
// streamed into `device`. Neither side ever holds the whole picture.
void encodeBands(QSize size, QImage::Format format, int bandRows, const BandSource &source, QIODevice &device,
    int quality = DefaultQuality, const Markers &carried = {});

// Hands `image` to `use` a strip of rows at a time in `format`, from the top (or, with
// `bottomUp`, from the bottom, each strip's rows in that order too), so that a writer never
// holds a second copy of the whole picture.
void forEachStrip(const QImage &image, QImage::Format format, bool bottomUp,
    const std::function<void(const QImage &)> &use);

} // namespace JpegCodec
