#include "platform/graphics/TJxlImage.h"

#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"

#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>
#include <memory>

namespace {

const QString invalidJxl = QStringLiteral("Image JPEG XL incorrecte");

struct DecoderDestroy {
    void operator()(JxlDecoder *decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDestroy {
    void operator()(void *runner) const { JxlResizableParallelRunnerDestroy(runner); }
};

// What decoding takes a pixel, measured on a 12-megapixel photo: the library works on three
// planes of floats beside the picture it hands over.
constexpr int DecodingBytesPerPixel = 12;

// The EXIF block is the one metadata box read, and no more of it than a JPEG marker holds.
constexpr qsizetype MaxExifBytes = 65533;

// The TIFF structure of a JPEG XL "Exif" box: four bytes say how far into the rest its header starts.
QByteArray tiffOfExifBox(const QByteArray &box)
{
    if (box.size() < 4)
        return {};
    const quint32 offset = (quint32(quint8(box[0])) << 24) | (quint32(quint8(box[1])) << 16)
        | (quint32(quint8(box[2])) << 8) | quint32(quint8(box[3]));
    if (offset > quint32(box.size() - 4))
        return {};
    return box.mid(4 + qsizetype(offset));
}

// The header and the EXIF box of `bytes`, read without a pixel: the box's TIFF structure, empty
// when there is none (or it is larger than a JPEG marker holds). False when the header is bad.
bool readExifBox(const QByteArray &bytes, JxlBasicInfo *info, QByteArray *tiff)
{
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
    JxlDecoder *const dec = decoder.get();
    if (!dec || JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_BOX) != JXL_DEC_SUCCESS
        || JxlDecoderSetDecompressBoxes(dec, JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        return false;
    JxlDecoderCloseInput(dec);
    bool haveInfo = false;
    QByteArray box;
    bool reading = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
        if (reading && status != JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            box.chop(qsizetype(JxlDecoderReleaseBoxBuffer(dec)));
            *tiff = tiffOfExifBox(box);
            return haveInfo;
        }
        if (status == JXL_DEC_BASIC_INFO) {
            haveInfo = JxlDecoderGetBasicInfo(dec, info) == JXL_DEC_SUCCESS;
            if (!haveInfo)
                return false;
        } else if (status == JXL_DEC_BOX) {
            JxlBoxType type {};
            if (JxlDecoderGetBoxType(dec, type, JXL_TRUE) == JXL_DEC_SUCCESS
                && QByteArray(type, 4) == "Exif") {
                box.resize(MaxExifBytes);
                reading
                    = JxlDecoderSetBoxBuffer(dec, reinterpret_cast<uint8_t *>(box.data()), size_t(box.size()))
                    == JXL_DEC_SUCCESS;
            }
        } else {
            // The end, a damaged file, or an EXIF box too large for a marker: no thumbnail.
            return haveInfo;
        }
    }
}

} // namespace

QSize TJxlImage::claimed(const QByteArray &bytes)
{
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(
               decoder.get(), reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        throw EInvalidGraphic(invalidJxl);
    JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info {};
    if (JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO
        || JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
        throw EInvalidGraphic(invalidJxl);
    // The sizes are the stored ones: orientations 5 to 8 swap them.
    const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
    const qint64 w = transposed ? info.ysize : info.xsize;
    const qint64 h = transposed ? info.xsize : info.ysize;
    const QSize size(int(qMin<qint64>(w, INT_MAX)), int(qMin<qint64>(h, INT_MAX)));
    if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max()
        || !PictureBudget::fits(size, DecodingBytesPerPixel))
        throw EInvalidGraphic(PictureBudget::tooLargeText(size));
    if (size.isEmpty())
        throw EInvalidGraphic(invalidJxl);
    return size;
}

DecodedPicture TJxlImage::decode(const QByteArray &bytes, const DecodedPictures::ShownSize &shownFor)
{
    // The EXIF box's own thumbnail, a small JPEG, is the cheapest copy when it covers what is shown.
    if (shownFor) {
        JxlBasicInfo info {};
        QByteArray tiff;
        if (readExifBox(bytes, &info, &tiff) && !tiff.isEmpty()) {
            const int orientation = int(info.orientation);
            const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const QSize natural(int(qMin<quint32>(transposed ? info.ysize : info.xsize, INT_MAX)),
                int(qMin<quint32>(transposed ? info.xsize : info.ysize, INT_MAX)));
            const QByteArray segment = QByteArray("Exif\0\0", 6) + tiff;
            const QImage small
                = DecodedPictures::exifThumbnail(segment, orientation, natural, shownFor(natural));
            if (!small.isNull()) {
                DecodedPicture picture;
                picture.image = DecodedPicture::kept(small);
                picture.carried = DecodedPicture::markersOf(tiff, {});
                picture.natural = natural;
                return picture;
            }
        }
    }
    DecodedPictures::noteWholeDecode();
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
    const std::unique_ptr<void, RunnerDestroy> runner(JxlResizableParallelRunnerCreate(nullptr));
    if (!decoder || !runner)
        throw EInvalidGraphic(invalidJxl);
    JxlDecoder *const dec = decoder.get();
    if (JxlDecoderSubscribeEvents(
            dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX)
            != JXL_DEC_SUCCESS
        || JxlDecoderSetParallelRunner(dec, JxlResizableParallelRunner, runner.get()) != JXL_DEC_SUCCESS
        || JxlDecoderSetDecompressBoxes(dec, JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        throw EInvalidGraphic(invalidJxl);
    JxlDecoderCloseInput(dec);

    const JxlPixelFormat format {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlBasicInfo info {};
    QImage pixels;
    QByteArray icc;
    QByteArray exifBox;
    bool readingExif = false;
    bool exifSkipped = false;
    bool haveImage = false;
    // Ends the EXIF box in progress: what the library wrote of the buffer is kept.
    const auto endExifBox = [&] {
        if (!readingExif)
            return;
        exifBox.chop(qsizetype(JxlDecoderReleaseBoxBuffer(dec)));
        readingExif = false;
    };
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
        if (status == JXL_DEC_ERROR || status == JXL_DEC_NEED_MORE_INPUT)
            throw EInvalidGraphic(invalidJxl);
        if (status == JXL_DEC_SUCCESS)
            break;
        if (status != JXL_DEC_BOX_NEED_MORE_OUTPUT)
            endExifBox();
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS)
                throw EInvalidGraphic(invalidJxl);
            // The sizes are the stored ones: orientations 5 to 8 swap them.
            const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const qint64 w = transposed ? info.ysize : info.xsize;
            const qint64 h = transposed ? info.xsize : info.ysize;
            if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max()
                || !PictureBudget::fits(QSize(int(w), int(h)), DecodingBytesPerPixel))
                throw EInvalidGraphic(PictureBudget::tooLargeText(
                    QSize(int(qMin<qint64>(w, INT_MAX)), int(qMin<qint64>(h, INT_MAX)))));
            JxlResizableParallelRunnerSetThreads(
                runner.get(), JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize));
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            size_t size = 0;
            if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size)
                    == JXL_DEC_SUCCESS
                && size > 0 && size <= 255 * (65533 - 14)) {
                icc.resize(qsizetype(size));
                if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                        reinterpret_cast<uint8_t *>(icc.data()), size)
                    != JXL_DEC_SUCCESS)
                    icc.clear();
            }
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const int w = int(transposed ? info.ysize : info.xsize);
            const int h = int(transposed ? info.xsize : info.ysize);
            pixels = QImage(w, h, QImage::Format_RGBA8888);
            size_t needed = 0;
            if (pixels.isNull() || JxlDecoderImageOutBufferSize(dec, &format, &needed) != JXL_DEC_SUCCESS
                || needed != size_t(pixels.sizeInBytes())
                || JxlDecoderSetImageOutBuffer(dec, &format, pixels.bits(), needed) != JXL_DEC_SUCCESS)
                throw EInvalidGraphic(invalidJxl);
            break;
        }
        case JXL_DEC_FULL_IMAGE: haveImage = true; break;
        case JXL_DEC_BOX: {
            JxlBoxType type {};
            if (exifBox.isEmpty() && !exifSkipped
                && JxlDecoderGetBoxType(dec, type, JXL_TRUE) == JXL_DEC_SUCCESS
                && QByteArray(type, 4) == "Exif") {
                exifBox.resize(MaxExifBytes);
                readingExif = JxlDecoderSetBoxBuffer(
                                  dec, reinterpret_cast<uint8_t *>(exifBox.data()), size_t(exifBox.size()))
                    == JXL_DEC_SUCCESS;
                if (!readingExif)
                    exifBox.clear();
            }
            break;
        }
        case JXL_DEC_BOX_NEED_MORE_OUTPUT:
            // A block larger than a JPEG marker holds is not carried: the rest of the box is skipped.
            JxlDecoderReleaseBoxBuffer(dec);
            readingExif = false;
            exifBox.clear();
            exifSkipped = true;
            break;
        default: break;
        }
        // A picture that moves is read no further than its first frame.
        if (haveImage && info.have_animation)
            break;
    }
    endExifBox();
    if (!haveImage)
        throw EInvalidGraphic(invalidJxl);

    DecodedPicture picture;
    // Without alpha the library fills the fourth byte opaque: the pixels are taken as they are.
    if (info.alpha_bits == 0)
        pixels.reinterpretAsFormat(QImage::Format_RGBX8888);
    picture.image = DecodedPicture::kept(pixels);
    if (picture.image.isNull())
        throw EInvalidGraphic(PictureBudget::tooLargeText(pixels.size()));
    picture.carried = DecodedPicture::markersOf(tiffOfExifBox(exifBox), icc);
    return picture;
}

namespace {

// How long a frame of `ticks` shows: at least a frame of the window, as a GIF's shortest delay.
int frameMs(quint32 ticks, const JxlBasicInfo &info)
{
    constexpr qint64 ShortestMs = 20, LongestMs = 60 * 60 * 1000;
    if (info.animation.tps_numerator == 0)
        return int(ShortestMs);
    const qint64 ms = qint64(ticks) * 1000 * info.animation.tps_denominator / info.animation.tps_numerator;
    return int(qBound(ShortestMs, ms, LongestMs));
}

// The frames of an animation and how long the first shows, read from their headers alone (no
// pixel is decoded); 1 for a still picture or a header that does not read.
int countFrames(const QByteArray &bytes, int *firstMs)
{
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
    JxlDecoder *const dec = decoder.get();
    if (!dec || JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        return 1;
    JxlDecoderCloseInput(dec);
    JxlBasicInfo info {};
    int frames = 0;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
        if (status == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS || !info.have_animation)
                return 1;
        } else if (status == JXL_DEC_FRAME) {
            JxlFrameHeader header {};
            if (frames == 0 && JxlDecoderGetFrameHeader(dec, &header) == JXL_DEC_SUCCESS)
                *firstMs = frameMs(header.duration, info);
            if (++frames >= TJxlImage::MaxCountedFrames)
                return frames;
        } else {
            // The end, or a frame cut short: the frames before it play.
            return qMax(1, frames);
        }
    }
}

} // namespace

// Decodes the frames of an animation one after the other, from the start again after the last.
class TJxlImage::Player {
public:
    explicit Player(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_decoder(JxlDecoderCreate(nullptr))
        , m_runner(JxlResizableParallelRunnerCreate(nullptr))
    {
        m_ready = m_decoder && m_runner
            && JxlDecoderSubscribeEvents(
                   m_decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE)
                == JXL_DEC_SUCCESS
            && JxlDecoderSetParallelRunner(m_decoder.get(), JxlResizableParallelRunner, m_runner.get())
                == JXL_DEC_SUCCESS
            && start();
        // The first frame is the picture already shown.
        if (m_ready)
            JxlDecoderSkipFrames(m_decoder.get(), 1);
    }

    // The next frame and how long it shows; false when it does not decode (the file is cut short
    // or damaged there), and for every later call.
    bool next(QImage *frame, int *ms)
    {
        bool rewound = false;
        while (m_ready) {
            JxlDecoder *const dec = m_decoder.get();
            switch (JxlDecoderProcessInput(dec)) {
            case JXL_DEC_BASIC_INFO: m_ready = JxlDecoderGetBasicInfo(dec, &m_info) == JXL_DEC_SUCCESS; break;
            case JXL_DEC_FRAME: {
                JxlFrameHeader header {};
                m_ready = JxlDecoderGetFrameHeader(dec, &header) == JXL_DEC_SUCCESS;
                m_ms = frameMs(header.duration, m_info);
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                const bool transposed = m_info.orientation >= JXL_ORIENT_TRANSPOSE;
                const QSize size(int(transposed ? m_info.ysize : m_info.xsize),
                    int(transposed ? m_info.xsize : m_info.ysize));
                if (m_canvas.size() != size)
                    m_canvas = QImage(size, QImage::Format_RGBA8888);
                const JxlPixelFormat format {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
                size_t needed = 0;
                m_ready = !m_canvas.isNull()
                    && JxlDecoderImageOutBufferSize(dec, &format, &needed) == JXL_DEC_SUCCESS
                    && needed == size_t(m_canvas.sizeInBytes())
                    && JxlDecoderSetImageOutBuffer(dec, &format, m_canvas.bits(), needed) == JXL_DEC_SUCCESS;
                break;
            }
            case JXL_DEC_FULL_IMAGE: {
                *frame = m_canvas.copy();
                if (m_info.alpha_bits == 0)
                    frame->reinterpretAsFormat(QImage::Format_RGBX8888);
                *ms = m_ms;
                return true;
            }
            case JXL_DEC_SUCCESS:
                // Round again; a file whose frames all end before one is made has none to play.
                if (rewound)
                    m_ready = false;
                rewound = true;
                JxlDecoderReleaseInput(dec);
                JxlDecoderRewind(dec);
                // The library forgets the events asked for when it is rewound.
                m_ready = m_ready
                    && JxlDecoderSubscribeEvents(dec, JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE) == JXL_DEC_SUCCESS
                    && start();
                break;
            default: m_ready = false; break;
            }
        }
        m_canvas = QImage();
        return false;
    }

private:
    bool start()
    {
        if (JxlDecoderSetInput(m_decoder.get(), reinterpret_cast<const uint8_t *>(m_bytes.constData()),
                size_t(m_bytes.size()))
            != JXL_DEC_SUCCESS)
            return false;
        JxlDecoderCloseInput(m_decoder.get());
        return true;
    }

    const QByteArray m_bytes; // the decoder reads them while the picture plays
    std::unique_ptr<JxlDecoder, DecoderDestroy> m_decoder;
    std::unique_ptr<void, RunnerDestroy> m_runner;
    JxlBasicInfo m_info {};
    QImage m_canvas; // the library writes each frame into it
    int m_ms = 0;
    bool m_ready = false;
};

TJxlImage::TJxlImage()
{
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &TJxlImage::showNextFrame);
}

TJxlImage::~TJxlImage() = default;

void TJxlImage::adopt(const QByteArray &bytes, DecodedPicture picture)
{
    m_frameTimer.stop();
    m_player.reset();
    m_firstFrameMs = 0;
    m_frameCount = countFrames(bytes, &m_firstFrameMs);
    // Playing holds the library's canvas and the frame shown beside the picture's own pixels.
    if (m_frameCount > 1 && PictureBudget::fits(picture.image.size(), DecodingBytesPerPixel + 8))
        m_player = std::make_unique<Player>(bytes);
    setPicture(std::move(picture));
}

void TJxlImage::setShown(bool shown)
{
    if (!m_player)
        return;
    if (shown && !m_frameTimer.isActive())
        m_frameTimer.start(m_firstFrameMs);
    else if (!shown)
        m_frameTimer.stop();
    // Shown again later, the picture goes on from the frame it showed.
    m_firstFrameMs = 0;
}

bool TJxlImage::animating() const
{
    return m_player && m_frameTimer.isActive();
}

void TJxlImage::showNextFrame()
{
    QImage frame;
    int ms = 0;
    if (!m_player || !m_player->next(&frame, &ms)) {
        // Cut short or damaged further on: the last frame shown stays.
        m_player.reset();
        return;
    }
    setFrame(frame);
    m_frameTimer.start(ms);
}
