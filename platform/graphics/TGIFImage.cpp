#include "platform/graphics/TGIFImage.h"

#include "platform/graphics/IndexedColours.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <gif_lib.h>
#include <vector>

namespace {

const QString invalidGif = QStringLiteral("Image GIF incorrecte");

int le16(const QByteArray &bytes, int at)
{
    return at + 1 < bytes.size() ? quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8) : 0;
}

// Walks the GIF blocks up to the first image, the way a decoder would, to find the
// colour that its graphic control extension makes transparent.
class GifWalker {
public:
    // Keeps a reference, not a copy: the bytes must outlive the walker.
    explicit GifWalker(const QByteArray &bytes)
        : m_bytes(bytes)
    { }

    QColor transparentColor()
    {
        // The signature takes 6 bytes and the screen descriptor 7, so the blocks or the global
        // colour table start at 13; the descriptor's flags are at 10.
        if (m_bytes.size() < 13 || !(m_bytes.startsWith("GIF87a") || m_bytes.startsWith("GIF89a")))
            return {};
        const int flags = byte(10);
        m_pos = 13;
        int globalTable = -1, globalSize = 0;
        if (flags & 0x80) {
            globalTable = m_pos;
            // The low three bits give the table's size as a power of two: 0 means 2 colours, 7
            // means 256 colours in 768 bytes.
            globalSize = 1 << ((flags & 7) + 1);
            m_pos += 3 * globalSize;
        }
        int transparentIndex = -1;
        while (m_pos < m_bytes.size()) {
            const int introducer = byte(m_pos++);
            if (introducer == 0x21) {
                const int label = byte(m_pos++);
                // m_pos stays on the block's length byte: the flags follow it, then two bytes of
                // delay, then the index at + 4. Leaving m_pos there lets skipSubBlocks step over
                // this extension like any other.
                if (label == 0xF9 && byte(m_pos) >= 4 && (byte(m_pos + 1) & 1))
                    transparentIndex = byte(m_pos + 4);
                skipSubBlocks();
            } else if (introducer == 0x2C) {
                if (transparentIndex < 0)
                    return {};
                // Position and size of the image take 8 bytes, so its flags are at + 8 and a local
                // colour table starts at + 9.
                const int imageFlags = byte(m_pos + 8);
                if (imageFlags & 0x80) {
                    const int localSize = 1 << ((imageFlags & 7) + 1);
                    if (transparentIndex < localSize)
                        return colourAt(m_pos + 9, transparentIndex);
                }
                // Reached without a local table, or with one too short for the index. Without a
                // global table globalSize is 0, so the result is an invalid colour.
                return transparentIndex < globalSize ? colourAt(globalTable, transparentIndex) : QColor();
            } else {
                return {};
            }
        }
        return {};
    }

private:
    // Reading past the end gives 0, so data cut short needs no test at each call.
    int byte(int pos) const { return pos < m_bytes.size() ? quint8(m_bytes[pos]) : 0; }

    void skipSubBlocks()
    {
        while (m_pos < m_bytes.size()) {
            // Each sub-block is a length and that many bytes; a length of 0 ends the chain. The
            // position may pass the end of the data, which stops both this loop and the caller's.
            const int length = byte(m_pos++);
            if (length == 0)
                return;
            m_pos += length;
        }
    }

    QColor colourAt(int table, int index) const
    {
        const int at = table + 3 * index;
        // All three components must be present; a table cut short gives an invalid colour.
        if (table < 0 || at + 2 >= m_bytes.size())
            return {};
        return QColor(byte(at), byte(at + 1), byte(at + 2));
    }

    const QByteArray &m_bytes;
    int m_pos = 0;
};

extern "C" int readFromDevice(GifFileType *gif, GifByteType *into, int length)
{
    return int(qMax<qint64>(
        0, static_cast<QIODevice *>(gif->UserData)->read(reinterpret_cast<char *>(into), length)));
}

struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The first frame on a canvas of `screen` that its file cannot paint, kept at a coarser scale:
// every `step`-th pixel of every `step`-th row, the fewest steps that bring the canvas within
// what any file may take, the rest transparent. The codes are read a row at a time; a frame
// whose codes end early keeps the rows they painted. Null when the file holds no frame.
QImage reducedFirstFrame(QIODevice &device, QSize screen)
{
    int step = 1;
    const auto reduced
        = [&screen](int s) { return QSize((screen.width() + s - 1) / s, (screen.height() + s - 1) / s); };
    while (PictureBudget::byteCount(reduced(step), 4) > PictureBudget::PackedFloorBytes)
        ++step;
    int error = 0;
    device.seek(0);
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&device, readFromDevice, &error));
    if (!gif)
        return {};
    int transparentIndex = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif.get(), &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return {};
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparentIndex = control.TransparentColor;
            }
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return {};
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return {};
        const GifImageDesc &frame = gif->Image;
        const ColorMapObject *colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        QImage canvas(reduced(step), QImage::Format_ARGB32_Premultiplied);
        if (canvas.isNull() || frame.Width <= 0)
            return {};
        canvas.fill(Qt::transparent);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        // Interlaced rows come in four passes: every eighth from 0, every eighth from 4, every
        // fourth from 2, every second from 1.
        static constexpr int PassStart[] = {0, 4, 2, 1}, PassStep[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int first = frame.Interlace ? PassStart[pass] : 0,
                      every = frame.Interlace ? PassStep[pass] : 1;
            for (int row = first; row < frame.Height; row += every) {
                if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                    return canvas;
                const int y = frame.Top + row;
                if (y % step != 0 || y / step >= canvas.height())
                    continue;
                auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y / step));
                for (int x = (step - frame.Left % step) % step; x < frame.Width; x += step) {
                    const int index = line[size_t(x)];
                    const int at = (frame.Left + x) / step;
                    if (index == transparentIndex || at >= canvas.width() || !colours
                        || index >= colours->ColorCount)
                        continue;
                    const GifColorType &c = colours->Colors[index];
                    out[at] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
        return canvas;
    }
    return {};
}

} // namespace

TGIFImage::TGIFImage() = default;

TGIFImage::~TGIFImage()
{
    // The movie reads from the device: it goes first.
    m_movie.reset();
}

QColor TGIFImage::readTransparentColor(const QByteArray &bytes)
{
    return GifWalker(bytes).transparentColor();
}

void TGIFImage::loadFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    // Two colour tables and the extensions before the first frame fit in far less.
    constexpr qint64 HeadBytes = 64 * 1024;
    const QByteArray head = file->read(0, HeadBytes);
    loadFromDevice(PictureFile::device(file), head);
    // Playing reads the frames again at every turn: the file is opened for each read only, so
    // that the card it lies on can come out while it plays.
    file->release();
}

void TGIFImage::loadFromBytes(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    // The buffer holds the bytes itself, as the movie may read from it long after the caller's
    // array is gone.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    loadFromDevice(std::move(buffer), bytes);
}

void TGIFImage::loadFromDevice(std::unique_ptr<QIODevice> device, const QByteArray &head)
{
    if (!(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        throw EInvalidGraphic(invalidGif);
    QImageReader reader(device.get(), "gif");
    PictureBudget::applyTo(reader);
    // The canvas is the logical screen, which the reader sizes from the header whatever the
    // frames hold: it is what a frame costs, and what the file's codes must be able to paint.
    const QSize screen(le16(head, 6), le16(head, 8));
    const QSize claimed = reader.size().expandedTo(screen);
    if (claimed.isValid() && !PictureBudget::fits(claimed, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(claimed));
    const qint64 fileBytes = device->size();
    if (claimed.isValid()
        && !PictureBudget::fitsPacked(claimed, 4, fileBytes, PictureBudget::LzwPixelsPerByte)) {
        loadReduced(*device, claimed, head);
        return;
    }
    QImage first = IndexedColours::withFullTable(reader.read());
    if (first.isNull())
        throw EInvalidGraphic(invalidGif);
    const int frames = reader.imageCount();

    m_movie.reset();
    m_device = std::move(device);
    m_device->seek(0);
    m_size = first.size();
    // Converted in place: the reader's canvas is not kept beside the frame.
    m_frame = std::move(first).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_frameCount = frames > 0 ? frames : 1;
    m_transparentColor = readTransparentColor(head);
    if (m_frameCount > 1) {
        m_movie = std::make_unique<QMovie>(m_device.get(), QByteArrayLiteral("gif"));
        m_movie->setCacheMode(QMovie::CacheNone);
        connect(m_movie.get(), &QMovie::frameChanged, this, &TGIFImage::onFrameChanged);
    }
    Q_EMIT changed();
}

void TGIFImage::loadReduced(QIODevice &device, QSize claimed, const QByteArray &head)
{
    QImage reduced = reducedFirstFrame(device, claimed);
    if (reduced.isNull())
        throw EInvalidGraphic(invalidGif);
    m_movie.reset();
    m_device.reset();
    m_size = claimed;
    m_frame = std::move(reduced);
    m_frameCount = 1;
    m_transparentColor = readTransparentColor(head);
    Q_EMIT changed();
}

void TGIFImage::setShown(bool shown)
{
    if (!m_movie)
        return;
    // A movie that has played all its loops is NotRunning too, so showing it again starts it over,
    // while a paused one goes on from its frame. Repeating a call changes nothing.
    if (shown && m_movie->state() == QMovie::NotRunning)
        m_movie->start();
    else if (shown && m_movie->state() == QMovie::Paused)
        m_movie->setPaused(false);
    else if (!shown && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
}

bool TGIFImage::animating() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

int TGIFImage::currentFrame() const
{
    // QMovie answers -1 before it starts; 0 then fits the first frame, which m_frame already
    // holds.
    return m_movie ? qMax(0, m_movie->currentFrameNumber()) : 0;
}

void TGIFImage::onFrameChanged()
{
    const QImage frame = IndexedColours::withFullTable(m_movie->currentImage());
    // A frame that cannot be decoded leaves the last good one on show, without a signal.
    if (frame.isNull())
        return;
    m_frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Q_EMIT changed();
}

void TGIFImage::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    if (m_frame.isNull())
        return;
    // The see-through pixels of m_frame have no colour left, so the fill under them supplies it:
    // the transparent colour, or white when the file names none.
    if (!transparent)
        painter.fillRect(target, m_transparentColor.isValid() ? m_transparentColor : QColor(Qt::white));
    painter.drawImage(target, m_frame);
}
