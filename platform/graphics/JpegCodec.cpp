#include "platform/graphics/JpegCodec.h"

#include "platform/graphics/ExifData.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QIODevice>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// Every function below that calls setjmp holds only plain C data: longjmp would skip
// the destructor of any C++ object living there. Errors come back as the library's
// message number and are thrown by the caller, outside the jump's reach.

namespace JpegCodec {

namespace {

// A damaged header may claim any size; this much memory is the most one picture may take.
constexpr long MaxDecoderMemory = 1L << 30;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void jumpOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings are counted by the library; nothing is printed.
extern "C" void discardMessage(j_common_ptr) { }

void installErrorManager(ErrorManager &errors)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpOnError;
    errors.pub.output_message = discardMessage;
}

[[noreturn]] void throwJpegError(int code)
{
    throw EJPEG(QStringLiteral("Erreur JPEG #%1").arg(code));
}

constexpr int ExifMarker = JPEG_APP0 + 1;
constexpr int IccMarker = JPEG_APP0 + 2;
constexpr unsigned MaxMarkerLength = 0xFFFF;
// The format numbers a profile's chunks with one byte.
constexpr int MaxProfileChunks = 255;

// The metadata segments the program reads, held in the decoder's pool: the first EXIF block, and
// the colour profile's chunks where it is to be carried. Every other segment is passed over as it
// is met, so a header of any number of segments is read in one pass and holds no more than this.
struct KeptSegments {
    bool keepProfile;
    bool headerRead; // segments after the header (between scans) are not read
    const JOCTET *exif;
    unsigned exifLength;
    int profileChunks;
    bool profileDropped; // more chunks than the format numbers: no whole profile to carry
    const JOCTET *profile[MaxProfileChunks];
    unsigned profileLength[MaxProfileChunks];
};

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    bool created = false;
    JSAMPARRAY spareRow = nullptr; // for rows that do not go straight into the caller's picture
    KeptSegments kept;
};

// Owns the decoder on the C++ side of the jumps.
class DecoderGuard {
public:
    explicit DecoderGuard(Decoder &decoder)
        : m_decoder(decoder)
    { }
    ~DecoderGuard()
    {
        if (m_decoder.created)
            jpeg_destroy_decompress(&m_decoder.cinfo);
    }
    DecoderGuard(const DecoderGuard &) = delete;
    DecoderGuard &operator=(const DecoderGuard &) = delete;

private:
    Decoder &m_decoder;
};

// Reads an opened file into a buffer of its own, from the file's start. The end of the
// file, also one that came early because the file was shortened meanwhile, is the usual
// end of a file cut short for the library: a warning and an end-of-image marker.
constexpr size_t FileBufferSize = 64 * 1024;

struct FileSource {
    jpeg_source_mgr pub;
    const PictureFile *file;
    const std::atomic<bool> *cancel;
    qint64 offset;
    JOCTET *buffer;
};

extern "C" void initFileSource(j_decompress_ptr) { }

extern "C" boolean fillFileBuffer(j_decompress_ptr cinfo)
{
    auto *source = reinterpret_cast<FileSource *>(cinfo->src);
    if (source->cancel && source->cancel->load(std::memory_order_relaxed))
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    qint64 read = source->file->readAt(
        source->offset, reinterpret_cast<char *>(source->buffer), qint64(FileBufferSize));
    // A read that fails (the card pulled out, the file replaced since it was opened) is an
    // error, not the end of a file cut short.
    if (read < 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (read == 0 && source->offset == 0)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    if (read <= 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        read = 2;
    } else {
        source->offset += read;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(read);
    return TRUE;
}

extern "C" void skipFileData(j_decompress_ptr cinfo, long count)
{
    auto *source = reinterpret_cast<FileSource *>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // What lies beyond the buffer is passed over without reading it.
    source->offset += qint64(count) - qint64(source->pub.bytes_in_buffer);
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = 0;
}

extern "C" void termFileSource(j_decompress_ptr) { }

// Called inside openHeader's jump: allocation failures come back as the library's errors.
void useFileSource(j_decompress_ptr cinfo, const PictureFile *file, const std::atomic<bool> *cancel)
{
    auto *source = static_cast<FileSource *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    source->buffer = static_cast<JOCTET *>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, FileBufferSize));
    source->file = file;
    source->cancel = cancel;
    source->offset = 0;
    source->pub.init_source = initFileSource;
    source->pub.fill_input_buffer = fillFileBuffer;
    source->pub.skip_input_data = skipFileData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termFileSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    cinfo->src = &source->pub;
}

// Keeps a file open over the many reads of one decode (it is let go at the end once its
// picture released it).
class HeldOpen {
public:
    explicit HeldOpen(const Source &source)
    {
        if (source.file())
            m_reading.emplace(*source.file());
    }

private:
    std::optional<PictureFile::Reading> m_reading;
};

// Plain data for the functions that jump: either bytes or a file.
struct RawSource {
    const unsigned char *data;
    unsigned long size;
    const PictureFile *file;
    const std::atomic<bool> *cancel;
};

RawSource rawSource(const Source &source)
{
    if (source.file())
        return {nullptr, 0, source.file(), source.cancel()};
    const QByteArray &bytes = *source.bytes();
    return {reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()), nullptr, nullptr};
}

// The segment readers below run inside the library, under the jump of whoever asked it to read.
// Both sources here always give bytes (the end of a file reads as the end of the picture), so
// a reader never has to take up a segment again where it stopped.
void fillSource(j_decompress_ptr cinfo)
{
    if (cinfo->src->bytes_in_buffer == 0 && !(*cinfo->src->fill_input_buffer)(cinfo))
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
}

unsigned nextByte(j_decompress_ptr cinfo)
{
    fillSource(cinfo);
    --cinfo->src->bytes_in_buffer;
    return GETJOCTET(*cinfo->src->next_input_byte++);
}

void readInto(j_decompress_ptr cinfo, JOCTET *into, size_t count)
{
    while (count > 0) {
        fillSource(cinfo);
        const size_t taken = qMin(count, cinfo->src->bytes_in_buffer);
        std::memcpy(into, cinfo->src->next_input_byte, taken);
        cinfo->src->next_input_byte += taken;
        cinfo->src->bytes_in_buffer -= taken;
        into += taken;
        count -= taken;
    }
}

// Whether the segment being read is one the program wants, from its first bytes: an EXIF block
// while none is kept, a profile chunk while the profile is kept and can still be whole.
bool wantedSegment(const KeptSegments &kept, int marker, const JOCTET *start, unsigned length)
{
    static constexpr char ExifSignature[] = "Exif\0";
    static constexpr char IccSignature[] = "ICC_PROFILE";
    if (kept.headerRead)
        return false;
    if (marker == ExifMarker)
        return !kept.exif && length >= sizeof ExifSignature
            && std::memcmp(start, ExifSignature, sizeof ExifSignature) == 0;
    return kept.keepProfile && !kept.profileDropped && length >= sizeof IccSignature
        && std::memcmp(start, IccSignature, sizeof IccSignature) == 0;
}

// Reads an APP1 or APP2 segment: keeps it when it is wanted, passes over it otherwise.
extern "C" boolean readMetadataSegment(j_decompress_ptr cinfo)
{
    auto *decoder = static_cast<Decoder *>(cinfo->client_data);
    KeptSegments &kept = decoder->kept;
    const int marker = cinfo->unread_marker;
    const unsigned high = nextByte(cinfo);
    const unsigned lengthField = (high << 8) | nextByte(cinfo);
    // A length below its own two bytes reads as an empty segment, as the library takes it.
    unsigned length = lengthField >= 2 ? lengthField - 2 : 0;
    // Enough of the segment's start to tell what it is.
    JOCTET start[12];
    const unsigned startLength = qMin(length, unsigned(sizeof start));
    readInto(cinfo, start, startLength);
    length -= startLength;
    if (!wantedSegment(kept, marker, start, startLength)) {
        if (length > 0)
            (*cinfo->src->skip_input_data)(cinfo, long(length));
        return TRUE;
    }
    if (marker == IccMarker && kept.profileChunks == MaxProfileChunks) {
        kept.profileDropped = true;
        (*cinfo->src->skip_input_data)(cinfo, long(length));
        return TRUE;
    }
    auto *payload = static_cast<JOCTET *>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, startLength + length));
    std::memcpy(payload, start, startLength);
    readInto(cinfo, payload + startLength, length);
    if (marker == ExifMarker) {
        kept.exif = payload;
        kept.exifLength = startLength + length;
    } else {
        kept.profile[kept.profileChunks] = payload;
        kept.profileLength[kept.profileChunks] = startLength + length;
        ++kept.profileChunks;
    }
    return TRUE;
}

// The EXIF block is always kept for its orientation (a few kilobytes read once); the colour
// profile only when it is to be carried into a new file.
int openHeader(Decoder *d, RawSource source, bool keepProfile = false)
{
    installErrorManager(d->errors);
    d->cinfo.err = &d->errors.pub;
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.client_data = d;
    d->cinfo.mem->max_memory_to_use = MaxDecoderMemory;
    if (source.file)
        useFileSource(&d->cinfo, source.file, source.cancel);
    else
        jpeg_mem_src(&d->cinfo, source.data, source.size);
    d->kept.keepProfile = keepProfile;
    jpeg_set_marker_processor(&d->cinfo, ExifMarker, readMetadataSegment);
    jpeg_set_marker_processor(&d->cinfo, IccMarker, readMetadataSegment);
    jpeg_read_header(&d->cinfo, TRUE);
    d->kept.headerRead = true;
    return 0;
}

int keptSegmentCount(const KeptSegments &kept)
{
    return (kept.exif ? 1 : 0) + kept.profileChunks;
}

bool isCmyk(const jpeg_decompress_struct &cinfo)
{
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

int startDecoder(Decoder *d, int scaleNum, bool buffered)
{
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    d->cinfo.scale_num = unsigned(scaleNum);
    d->cinfo.scale_denom = 8;
    d->cinfo.out_color_space = isCmyk(d->cinfo) ? JCS_CMYK : JCS_RGB;
    d->cinfo.buffered_image = buffered ? TRUE : FALSE;
    // An estimate of the missing AC coefficients would change the 1/8 picture.
    d->cinfo.do_block_smoothing = buffered ? FALSE : TRUE;
    jpeg_start_decompress(&d->cinfo);
    return 0;
}

// Every component has DC coefficients, maybe without their last refinement bits: that is
// within a quantisation step of the final 1/8 picture, and in the usual progression the
// refinement comes only after most of the AC data.
bool dcPresent(const jpeg_decompress_struct &cinfo)
{
    if (!cinfo.coef_bits)
        return false;
    for (int c = 0; c < cinfo.num_components; ++c) {
        if (cinfo.coef_bits[c][0] < 0)
            return false;
    }
    return true;
}

// Takes in scans until every component has its DC coefficients, then starts
// the output of what has been read.
int readDcScans(Decoder *d, int *scansRead, int *stoppedEarly)
{
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    for (;;) {
        const int status = jpeg_consume_input(&d->cinfo);
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED)
            break;
        if (status == JPEG_SCAN_COMPLETED && dcPresent(d->cinfo)) {
            *stoppedEarly = !jpeg_input_complete(&d->cinfo);
            break;
        }
    }
    *scansRead = d->cinfo.input_scan_number;
    jpeg_start_output(&d->cinfo, d->cinfo.input_scan_number);
    return 0;
}

// Adobe writes CMYK inverted; others plain.
void cmykRowToRgb(const JSAMPLE *cmyk, unsigned char *rgb, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[0] = static_cast<unsigned char>(c * k / 255);
        rgb[1] = static_cast<unsigned char>(m * k / 255);
        rgb[2] = static_cast<unsigned char>(y * k / 255);
    }
}

// Which rows and columns of the output go into the caller's picture. The library widens a
// cropped row to whole blocks on the left: `skipColumns` of every row it gives are dropped.
struct RowWindow {
    unsigned firstRow = 0;
    unsigned rowCount = 0;
    unsigned skipColumns = 0;
    unsigned width = 0;
    bool whole = true;
};

// The library takes the sides of a crop for the picture's edges, where subsampled colour is not
// blended with its neighbours: a margin beyond each side keeps the columns asked for as the
// whole picture has them.
constexpr unsigned CropMargin = 16;

int cropColumns(Decoder *d, unsigned left, unsigned width, RowWindow *window)
{
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    JDIMENSION xoffset = left > CropMargin ? left - CropMargin : 0;
    JDIMENSION cropWidth = qMin(left + width + CropMargin, unsigned(d->cinfo.output_width)) - xoffset;
    jpeg_crop_scanline(&d->cinfo, &xoffset, &cropWidth);
    window->skipColumns = left - xoffset;
    return 0;
}

int skipRows(Decoder *d, unsigned rows)
{
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    // Skips them all, or up to the last row.
    jpeg_skip_scanlines(&d->cinfo, rows);
    return 0;
}

int readRows(Decoder *d, unsigned char *bits, long stride, const RowWindow *window)
{
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    jpeg_decompress_struct &cinfo = d->cinfo;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    // Rows that are not written straight into the picture pass through one row of the library's,
    // made once for every band of the decode.
    const bool direct = !cmyk && window->whole;
    if (!direct && !d->spareRow)
        d->spareRow = (*cinfo.mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * (cmyk ? 4 : 3), 1);
    JSAMPARRAY spare = d->spareRow;
    for (unsigned y = 0; y < window->rowCount && cinfo.output_scanline < cinfo.output_height; ++y) {
        unsigned char *row = bits + long(y) * stride;
        if (direct) {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(&cinfo, rows, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, spare, 1);
        if (cmyk)
            cmykRowToRgb(spare[0] + window->skipColumns * 4, row, window->width, cinfo.saw_Adobe_marker);
        else
            std::memcpy(row, spare[0] + window->skipColumns * 3, window->width * 3);
    }
    return 0;
}

int finishDecoder(Decoder *d)
{
    if (setjmp(d->errors.jump))
        return d->errors.pub.msg_code;
    jpeg_finish_decompress(&d->cinfo);
    return 0;
}

void check(int code)
{
    if (code != 0)
        throwJpegError(code);
}

QByteArray segmentBytes(const JOCTET *data, unsigned length)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
}

// The orientation of the header's EXIF block.
int orientationOf(const Decoder &decoder)
{
    const KeptSegments &kept = decoder.kept;
    if (!kept.exif)
        return ExifData::Upright;
    return ExifData::orientation(
        QByteArray::fromRawData(reinterpret_cast<const char *>(kept.exif), qsizetype(kept.exifLength)));
}

QSize uprightSize(const Decoder &decoder)
{
    return PictureOrientation::uprightSize(
        QSize(int(decoder.cinfo.image_width), int(decoder.cinfo.image_height)), orientationOf(decoder));
}

void checkBudget(const Decoder &decoder, QSize output)
{
    if (!PictureBudget::fits(output, 3))
        throw EJPEG(PictureBudget::tooLargeText(uprightSize(decoder)));
}

// Rows become columns: the stored rows go through a band of their own into their places in the
// upright picture, so that the whole is never held twice.
void readTurned(Decoder &decoder, const RowWindow &window, int orientation, QImage &upright)
{
    constexpr int BandRows = 64;
    const QSize stored(int(window.width), int(window.rowCount));
    QImage band(stored.width(), qMin(BandRows, stored.height()), QImage::Format_RGB888);
    if (band.isNull())
        throwJpegError(JERR_OUT_OF_MEMORY);
    for (int top = 0; top < stored.height(); top += BandRows) {
        RowWindow rows = window;
        rows.rowCount = unsigned(qMin(BandRows, stored.height() - top));
        check(readRows(&decoder, band.bits(), long(band.bytesPerLine()), &rows));
        PictureOrientation::placeStoredRows(band, top, int(rows.rowCount), stored, orientation, upright);
    }
}

// `region` empty: the whole picture. The region is a part of the upright picture; the decoder
// reads the part of the stored picture that holds it, and that part is turned upright at the
// end, after any scaling, so a turned photo costs a turn of the pixels that are shown.
QImage decodeWith(const Source &data, int scaleNum, bool dcPreview, QRect region, DecodeInfo *info)
{
    const HeldOpen held(data);
    Decoder decoder {};
    DecoderGuard guard(decoder);
    check(openHeader(&decoder, rawSource(data)));
    const int orientation = orientationOf(decoder);
    const bool buffered
        = region.isNull() && dcPreview && scaleNum == 1 && jpeg_has_multiple_scans(&decoder.cinfo);
    check(startDecoder(&decoder, scaleNum, buffered));

    const QSize full(int(decoder.cinfo.output_width), int(decoder.cinfo.output_height));
    RowWindow window;
    window.rowCount = unsigned(full.height());
    window.width = unsigned(full.width());
    if (!region.isNull()) {
        region &= QRect(QPoint(0, 0), PictureOrientation::uprightSize(full, orientation));
        if (region.isEmpty())
            return {};
        region = PictureOrientation::storedRegion(region, full, orientation);
        window.whole = region == QRect(QPoint(0, 0), full);
    }
    if (!window.whole) {
        window.firstRow = unsigned(region.top());
        window.rowCount = unsigned(region.height());
        window.width = unsigned(region.width());
        check(cropColumns(&decoder, unsigned(region.left()), window.width, &window));
        check(skipRows(&decoder, window.firstRow));
    }
    checkBudget(decoder, QSize(int(window.width), int(window.rowCount)));

    int scansRead = 0, stoppedEarly = 0;
    if (buffered)
        check(readDcScans(&decoder, &scansRead, &stoppedEarly));

    const QSize stored(int(window.width), int(window.rowCount));
    QImage image(PictureOrientation::uprightSize(stored, orientation), QImage::Format_RGB888);
    if (image.isNull())
        throwJpegError(JERR_OUT_OF_MEMORY);
    if (PictureOrientation::transposes(orientation))
        readTurned(decoder, window, orientation, image);
    else
        check(readRows(&decoder, image.bits(), long(image.bytesPerLine()), &window));
    // The rest of the file would only refine what a 1/8 picture cannot show, or lies below
    // the rows asked for.
    if (!buffered && window.whole)
        check(finishDecoder(&decoder));

    if (info) {
        info->warnings = int(decoder.errors.pub.num_warnings);
        info->scansRead = buffered ? scansRead : decoder.cinfo.input_scan_number;
        info->stoppedEarly = stoppedEarly != 0 || !window.whole;
        info->segmentsKept = keptSegmentCount(decoder.kept);
    }
    // Mirrors are made in place.
    return PictureOrientation::transposes(orientation)
        ? image
        : PictureOrientation::upright(std::move(image), orientation);
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    bool created = false;
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
};

int compress(Encoder *e, const unsigned char *bits, long stride, int width, int height, int quality)
{
    installErrorManager(e->errors);
    e->cinfo.err = &e->errors.pub;
    if (setjmp(e->errors.jump))
        return e->errors.pub.msg_code;
    jpeg_create_compress(&e->cinfo);
    e->created = true;
    jpeg_mem_dest(&e->cinfo, &e->output, &e->outputSize);
    e->cinfo.image_width = JDIMENSION(width);
    e->cinfo.image_height = JDIMENSION(height);
    e->cinfo.input_components = 3;
    e->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    while (e->cinfo.next_scanline < e->cinfo.image_height) {
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(bits + long(e->cinfo.next_scanline) * stride)};
        jpeg_write_scanlines(&e->cinfo, rows, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    return 0;
}

// Compressed bytes go to the device a block at a time, so a picture is never held twice.
constexpr size_t OutputBlockSize = 64 * 1024;

struct DeviceDestination {
    jpeg_destination_mgr pub;
    QIODevice *device;
    JOCTET *block;
};

void writeBlock(DeviceDestination *destination, size_t size)
{
    // A device that refuses bytes keeps its own error; its owner reports it.
    if (size > 0)
        (void)destination->device->write(reinterpret_cast<const char *>(destination->block), qint64(size));
}

extern "C" void initDestination(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<DeviceDestination *>(cinfo->dest);
    destination->pub.next_output_byte = destination->block;
    destination->pub.free_in_buffer = OutputBlockSize;
}

extern "C" boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<DeviceDestination *>(cinfo->dest);
    writeBlock(destination, OutputBlockSize);
    destination->pub.next_output_byte = destination->block;
    destination->pub.free_in_buffer = OutputBlockSize;
    return TRUE;
}

extern "C" void termDestination(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<DeviceDestination *>(cinfo->dest);
    writeBlock(destination, OutputBlockSize - destination->pub.free_in_buffer);
}

int startStreamCompress(Encoder *e, DeviceDestination *destination, int width, int height, int quality,
    int components, J_COLOR_SPACE colourSpace)
{
    installErrorManager(e->errors);
    e->cinfo.err = &e->errors.pub;
    if (setjmp(e->errors.jump))
        return e->errors.pub.msg_code;
    jpeg_create_compress(&e->cinfo);
    e->created = true;
    destination->block = static_cast<JOCTET *>((*e->cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&e->cinfo), JPOOL_PERMANENT, OutputBlockSize));
    destination->pub.init_destination = initDestination;
    destination->pub.empty_output_buffer = emptyOutputBuffer;
    destination->pub.term_destination = termDestination;
    e->cinfo.dest = &destination->pub;
    e->cinfo.image_width = JDIMENSION(width);
    e->cinfo.image_height = JDIMENSION(height);
    e->cinfo.input_components = components;
    e->cinfo.in_color_space = colourSpace;
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    return 0;
}

int compressRowPointers(Encoder *e, const unsigned char **rows, int count)
{
    if (setjmp(e->errors.jump))
        return e->errors.pub.msg_code;
    auto **array = const_cast<JSAMPARRAY>(rows);
    int written = 0;
    while (written < count)
        written += int(jpeg_write_scanlines(&e->cinfo, array + written, JDIMENSION(count - written)));
    return 0;
}

int writeMarker(Encoder *e, int code, const unsigned char *data, unsigned length)
{
    if (setjmp(e->errors.jump))
        return e->errors.pub.msg_code;
    jpeg_write_marker(&e->cinfo, code, data, length);
    return 0;
}

void writePayload(Encoder &encoder, int code, const QByteArray &payload)
{
    // A payload that would not fit a marker segment was never read from one.
    if (payload.isEmpty() || payload.size() > qsizetype(MaxMarkerLength - 2))
        return;
    check(writeMarker(&encoder, code, reinterpret_cast<const unsigned char *>(payload.constData()),
        unsigned(payload.size())));
}

// Right after the header the library writes itself, before the first row.
void writeCarried(Encoder &encoder, const Markers &carried, QSize written)
{
    writePayload(encoder, ExifMarker, ExifData::forUprightPicture(carried.exif, written));
    for (const QByteArray &chunk : carried.icc)
        writePayload(encoder, IccMarker, chunk);
}

int finishCompress(Encoder *e)
{
    if (setjmp(e->errors.jump))
        return e->errors.pub.msg_code;
    jpeg_finish_compress(&e->cinfo);
    return 0;
}

class EncoderGuard {
public:
    explicit EncoderGuard(Encoder &encoder)
        : m_encoder(encoder)
    { }
    ~EncoderGuard()
    {
        if (m_encoder.created)
            jpeg_destroy_compress(&m_encoder.cinfo);
        std::free(m_encoder.output);
    }
    EncoderGuard(const EncoderGuard &) = delete;
    EncoderGuard &operator=(const EncoderGuard &) = delete;

private:
    Encoder &m_encoder;
};

} // namespace

Header readHeader(const Source &data)
{
    const HeldOpen held(data);
    Decoder decoder {};
    DecoderGuard guard(decoder);
    check(openHeader(&decoder, rawSource(data)));
    if (decoder.cinfo.image_width == 0 || decoder.cinfo.image_height == 0)
        throwJpegError(JERR_EMPTY_IMAGE);
    Header header;
    header.orientation = orientationOf(decoder);
    header.size = uprightSize(decoder);
    header.progressive = jpeg_has_multiple_scans(&decoder.cinfo);
    return header;
}

Markers readMarkers(const Source &data)
{
    const HeldOpen held(data);
    Decoder decoder {};
    DecoderGuard guard(decoder);
    check(openHeader(&decoder, rawSource(data), true));
    const KeptSegments &kept = decoder.kept;
    Markers markers;
    if (kept.exif)
        markers.exif = segmentBytes(kept.exif, kept.exifLength);
    if (!kept.profileDropped) {
        for (int i = 0; i < kept.profileChunks; ++i)
            markers.icc.append(segmentBytes(kept.profile[i], kept.profileLength[i]));
    }
    return markers;
}

QSize scaledSize(QSize natural, int scaleNum)
{
    return {int((qint64(natural.width()) * scaleNum + 7) / 8),
        int((qint64(natural.height()) * scaleNum + 7) / 8)};
}

int scaleFor(QSize natural, QSize target)
{
    for (int n = 1; n < 8; ++n) {
        // libjpeg rounds a scaled side up.
        const qint64 w = (qint64(natural.width()) * n + 7) / 8;
        const qint64 h = (qint64(natural.height()) * n + 7) / 8;
        if (w >= target.width() && h >= target.height())
            return n;
    }
    return 8;
}

QImage decode(const Source &data, int scaleNum, DecodeInfo *info)
{
    return decodeWith(data, qBound(1, scaleNum, 8), true, QRect(), info);
}

QImage decodeRegion(const Source &data, int scaleNum, QRect region, DecodeInfo *info)
{
    if (region.isEmpty())
        return {};
    return decodeWith(data, qBound(1, scaleNum, 8), false, region, info);
}

QImage decodeAllScans(const Source &data, int scaleNum, DecodeInfo *info)
{
    return decodeWith(data, qBound(1, scaleNum, 8), false, QRect(), info);
}

int decodeStoredBands(const Source &data, int bandRows, const BandSink &sink, DecodeInfo *info)
{
    const HeldOpen held(data);
    Decoder decoder {};
    DecoderGuard guard(decoder);
    check(openHeader(&decoder, rawSource(data)));
    const int orientation = orientationOf(decoder);
    check(startDecoder(&decoder, 8, false));
    const int width = int(decoder.cinfo.output_width);
    const int height = int(decoder.cinfo.output_height);
    bandRows = qBound(1, bandRows, qMax(1, height));
    QImage band(width, bandRows, QImage::Format_RGB888);
    if (band.isNull())
        throwJpegError(JERR_OUT_OF_MEMORY);
    for (int top = 0; top < height; top += bandRows) {
        RowWindow window;
        window.rowCount = unsigned(qMin(bandRows, height - top));
        window.width = unsigned(width);
        check(readRows(&decoder, band.bits(), long(band.bytesPerLine()), &window));
        // Outside the jumps: the sink may throw.
        sink(top, int(window.rowCount), band.constBits(), band.bytesPerLine());
    }
    check(finishDecoder(&decoder));
    if (info) {
        info->warnings = int(decoder.errors.pub.num_warnings);
        info->scansRead = decoder.cinfo.input_scan_number;
    }
    return orientation;
}

QByteArray encode(const QImage &image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Encoder encoder {};
    EncoderGuard guard(encoder);
    check(compress(&encoder, rgb.constBits(), long(rgb.bytesPerLine()), rgb.width(), rgb.height(), quality));
    return QByteArray(reinterpret_cast<const char *>(encoder.output), qsizetype(encoder.outputSize));
}

void encodeBands(QSize size, QImage::Format format, int bandRows, const BandSource &source, QIODevice &device,
    int quality, const Markers &carried)
{
    if (size.isEmpty())
        throwJpegError(JERR_EMPTY_IMAGE);
    // libjpeg-turbo's extended colour spaces take the usual layouts as they are.
    int components = 3;
    J_COLOR_SPACE colourSpace = JCS_RGB;
    if (format == QImage::Format_BGR888) {
        colourSpace = JCS_EXT_BGR;
    } else if (format == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        components = 4;
        colourSpace = JCS_EXT_BGRX;
    } else if (format != QImage::Format_RGB888) {
        throwJpegError(JERR_BAD_IN_COLORSPACE);
    }
    Encoder encoder {};
    EncoderGuard guard(encoder);
    DeviceDestination destination {};
    destination.device = &device;
    check(startStreamCompress(
        &encoder, &destination, size.width(), size.height(), quality, components, colourSpace));
    writeCarried(encoder, carried, size);
    bandRows = qBound(1, bandRows, size.height());
    std::vector<const unsigned char *> rows(size_t(bandRows), nullptr);
    for (int top = 0; top < size.height(); top += bandRows) {
        const int count = qMin(bandRows, size.height() - top);
        // Outside the jumps: the source may throw.
        source(top, count, rows.data());
        check(compressRowPointers(&encoder, rows.data(), count));
    }
    check(finishCompress(&encoder));
}

void encodeTo(const QImage &image, QIODevice &device, int quality, const Markers &carried)
{
    if (image.isNull())
        throwJpegError(JERR_EMPTY_IMAGE);
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB888 || format == QImage::Format_BGR888
        || (format == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    if (direct) {
        // The picture's own rows, without a converted copy.
        encodeBands(
            image.size(), format, image.height(),
            [&image](int top, int count, const uchar **rows) {
                for (int i = 0; i < count; ++i)
                    rows[i] = image.constScanLine(top + i);
            },
            device, quality, carried);
        return;
    }
    // Other layouts a strip of rows at a time, converted as they go.
    constexpr int StripRows = 32;
    QImage strip;
    encodeBands(
        image.size(), QImage::Format_RGB888, StripRows,
        [&image, &strip](int top, int count, const uchar **rows) {
            strip = image.copy(0, top, image.width(), count).convertToFormat(QImage::Format_RGB888);
            if (strip.isNull())
                throwJpegError(JERR_OUT_OF_MEMORY);
            for (int i = 0; i < count; ++i)
                rows[i] = strip.constScanLine(i);
        },
        device, quality, carried);
}

void forEachStrip(
    const QImage &image, QImage::Format format, bool bottomUp, const std::function<void(const QImage &)> &use)
{
    // A few rows at a time: the whole picture is never converted at once.
    constexpr int StripRows = 32;
    const int height = image.height();
    for (int done = 0; done < height; done += StripRows) {
        const int rows = qMin(StripRows, height - done);
        const int top = bottomUp ? height - done - rows : done;
        QImage strip;
        if (image.format() == format) {
            // A view of the picture's own rows, no copy.
            strip = QImage(image.constScanLine(top), image.width(), rows, image.bytesPerLine(), format);
        } else {
            strip = image.copy(0, top, image.width(), rows).convertToFormat(format);
        }
        if (strip.isNull())
            throwJpegError(JERR_OUT_OF_MEMORY);
        if (bottomUp)
            strip = strip.mirrored(false, true);
        use(strip);
    }
}

} // namespace JpegCodec
