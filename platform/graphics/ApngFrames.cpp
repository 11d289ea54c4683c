/*
 * Decodes the frames of an animated PNG held in memory, through FFmpeg's demuxer and decoder.
 * frameCountOf() reads chunk headers alone and needs no object. The constructor opens a Reading
 * through rewind(), next() takes frames from it in order until it returns false, and rewind()
 * starts again from the first by building a new one. A Reading owns the FFmpeg objects and reads
 * straight from m_bytes, which must therefore stay unchanged while it is in use.
 */
#include "platform/graphics/ApngFrames.h"

#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int IoBufferBytes = 1 << 14;
// A frame's delay below this is a writer's zero: shown as browsers show it.
constexpr int ShortestDelayMs = 20;
constexpr int ZeroDelayMs = 100;

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

[[noreturn]] void refuse()
{
    throw EInvalidGraphic(QStringLiteral("Image PNG incorrecte"));
}

} // namespace

// FFmpeg keeps this object's address for its read and seek callbacks, so a Reading must not move
// once open() has run.
struct ApngFrames::Reading {
    const QByteArray *bytes = nullptr;
    qint64 position = 0;
    AVIOContext *io = nullptr;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwsContext *scaler = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int stream = -1;
    AVRational timeBase {1, 1000};
    bool flushed = false;

    // Runs for a Reading that open() left half built too, since these calls accept null. The
    // format is closed before the io it reads through, which it does not free itself. The buffer
    // is taken from the io because FFmpeg may have replaced the one that open() allocated.
    ~Reading()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }

    static int read(void *opaque, uint8_t *into, int size)
    {
        auto *reading = static_cast<Reading *>(opaque);
        const qint64 left = reading->bytes->size() - reading->position;
        const int count = int(qMin<qint64>(size, left));
        if (count <= 0)
            return AVERROR_EOF;
        std::memcpy(into, reading->bytes->constData() + reading->position, size_t(count));
        reading->position += count;
        return count;
    }

    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *reading = static_cast<Reading *>(opaque);
        const qint64 size = reading->bytes->size();
        if (whence & AVSEEK_SIZE)
            return size;
        const qint64 base = (whence & 3) == SEEK_CUR ? reading->position
            : (whence & 3) == SEEK_END               ? size
                                                     : 0;
        // Subtracting keeps base + offset from overflowing. With 1000 bytes, SEEK_END and -8 give
        // 992; an offset of 1 from the end is refused and the position stays.
        if (offset < -base || offset > size - base)
            return -1;
        reading->position = base + offset;
        return reading->position;
    }

    void open()
    {
        auto *buffer = static_cast<unsigned char *>(av_malloc(IoBufferBytes));
        io = buffer ? avio_alloc_context(buffer, IoBufferBytes, 0, this, read, nullptr, seek) : nullptr;
        if (!io) {
            // No io took the buffer over, so the destructor would not free it.
            av_free(buffer);
            refuse();
        }
        format = avformat_alloc_context();
        if (!format)
            refuse();
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Given the demuxer, nothing else is probed: the bytes are a PNG.
        if (avformat_open_input(&format, nullptr, av_find_input_format("apng"), nullptr) < 0)
            refuse();
        const AVCodec *decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            refuse();
        const AVCodecParameters *parameters = format->streams[stream]->codecpar;
        if (!PictureBudget::fits(QSize(parameters->width, parameters->height), 4))
            throw EInvalidGraphic(PictureBudget::tooLargeText(QSize(parameters->width, parameters->height)));
        timeBase = format->streams[stream]->time_base;
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, parameters) < 0)
            refuse();
        // Frames are decoded one at a time as they are shown.
        codec->thread_count = 1;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame || avcodec_open2(codec, decoder, nullptr) < 0)
            refuse();
    }

    QImage converted()
    {
        const QSize size(frame->width, frame->height);
        if (size.isEmpty() || !PictureBudget::fits(size, 4))
            return {};
        // Source and target sizes are equal, so only the pixel layout changes. The cached context
        // is reused while size and format stay the same and replaced otherwise, hence the
        // assignment back.
        scaler = sws_getCachedContext(scaler, size.width(), size.height(), AVPixelFormat(frame->format),
            size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        QImage image(size, QImage::Format_ARGB32);
        if (!scaler || image.isNull())
            return {};
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, size.height(), planes, strides)
            != size.height())
            return {};
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

int ApngFrames::frameCountOf(const QByteArray &bytes)
{
    if (!bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return 0;
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        // A chunk takes 12 bytes besides its data: length, type and checksum. After the signature,
        // a 13-byte IHDR at 8 puts the next chunk at 33. A length that runs past the end stops the
        // search with 0.
        if (length > quint32(bytes.size() - at - 12))
            return 0;
        const QByteArray type = bytes.mid(at + 4, 4);
        // The control chunk counts only before the picture's data.
        if (type == "acTL" && length >= 8)
            return int(qMin<quint32>(bigEndian32(bytes, at + 8), INT_MAX));
        if (type == "IDAT" || type == "IEND")
            return 0;
        at += 12 + qsizetype(length);
    }
    return 0;
}

ApngFrames::ApngFrames(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    static const bool quiet = [] {
        // The libraries' own messages say nothing the user can act on; errors reach the error box.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    Q_UNUSED(quiet);
    rewind();
}

ApngFrames::~ApngFrames() = default;

void ApngFrames::rewind()
{
    // If open() raises, m_reading stays empty, and next() must not be called until a rewind()
    // succeeds.
    m_reading.reset();
    auto reading = std::make_unique<Reading>();
    reading->bytes = &m_bytes;
    reading->open();
    m_reading = std::move(reading);
}

// Asks the decoder for a frame first and feeds it a packet when it has none ready. False means the
// end, a decoding error or a frame that could not be converted; the three look alike to the
// caller.
bool ApngFrames::next(QImage *frame, int *delayMs)
{
    Reading &r = *m_reading;
    for (;;) {
        const int received = avcodec_receive_frame(r.codec, r.frame);
        if (received == 0) {
            *frame = r.converted();
            // With a time base of 1/100, a duration of 5 becomes 50 ms; 1 becomes 10 ms, which is
            // under 20 and shown as 100. Anything longer than a minute is cut to 60000.
            const int64_t duration = av_rescale_q(r.frame->pkt_duration, r.timeBase, AVRational {1, 1000});
            *delayMs = duration < ShortestDelayMs ? ZeroDelayMs : int(qMin<int64_t>(duration, 60000));
            av_frame_unref(r.frame);
            return !frame->isNull();
        }
        // EAGAIN asks for another packet; after the flush none is left to give.
        if (received != AVERROR(EAGAIN) || r.flushed)
            return false;
        if (av_read_frame(r.format, r.packet) < 0) {
            // The end: what the decoder still holds comes out.
            r.flushed = true;
            avcodec_send_packet(r.codec, nullptr);
            continue;
        }
        const bool ours = r.packet->stream_index == r.stream;
        const int sent = ours ? avcodec_send_packet(r.codec, r.packet) : 0;
        av_packet_unref(r.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return false;
    }
}
