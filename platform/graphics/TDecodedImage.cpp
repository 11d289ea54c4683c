#include "platform/graphics/TDecodedImage.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

#include <QPainter>
#include <utility>

namespace {

// How often a pending picture asks for its pixels: well within a frame of the window.
constexpr int PollMs = 10;

} // namespace

void TDecodedImage::loadFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    TGraphic::loadFromPictureFile(file);
    m_file = nullptr;
}

void TDecodedImage::loadFromBytes(const QByteArray &bytes)
{
    // What the decoder said of a file read before is not this one's.
    m_failure.clear();
    DecodedPicture picture = decodeWhole(bytes);
    m_bytes.clear();
    m_pending = false;
    adopt(bytes, std::move(picture));
}

void TDecodedImage::loadHeaderFromPictureFile(const std::shared_ptr<const PictureFile> &file)
{
    loadHeader(readWhole(*file), file);
}

void TDecodedImage::loadHeaderFromBytes(const QByteArray &bytes)
{
    loadHeader(bytes, nullptr);
}

void TDecodedImage::loadHeader(const QByteArray &bytes, const std::shared_ptr<const PictureFile> &file)
{
    m_failure.clear();
    // The header alone: a claim beyond the budget is refused before any decode.
    const QSize natural = claimedSize(bytes);
    m_poll.stop();
    m_source = {};
    m_picture = {};
    m_bytes = bytes;
    m_natural = natural;
    m_pending = true;
    m_file = file;
    Q_EMIT changed();
}

void TDecodedImage::adopt(const QByteArray &bytes, DecodedPicture picture)
{
    Q_UNUSED(bytes);
    setPicture(std::move(picture));
}

void TDecodedImage::setPixelSource(PixelSource source)
{
    m_source = std::move(source);
    if (!(m_pending || reduced()) || !m_source)
        return;
    if (!m_poll.isActive()) {
        m_poll.setInterval(PollMs);
        connect(&m_poll, &QTimer::timeout, this, &TDecodedImage::askSource, Qt::UniqueConnection);
        m_poll.start();
    }
    askSource();
}

void TDecodedImage::askSource()
{
    if (!(m_pending || reduced()) || !m_source) {
        m_poll.stop();
        return;
    }
    Offer offer = m_source();
    if (offer.state == Offer::State::Later)
        return;
    m_poll.stop();
    m_source = {};
    if (!m_pending) {
        // A reduced picture takes only more pixels than it has, and otherwise keeps what it shows.
        const QSize offered = offer.picture.image.size();
        if (offer.state == Offer::State::Ready && offered.width() > m_picture.image.width())
            setPicture(std::move(offer.picture));
        if (!reduced())
            m_bytes.clear();
        return;
    }
    if (offer.state == Offer::State::Ready && !offer.picture.image.isNull()) {
        DecodedPicture picture = std::move(offer.picture);
        m_pending = false;
        const QByteArray bytes = m_bytes;
        // Fewer pixels than the picture's: its bytes stay for a larger draw.
        if (picture.image.size() == m_natural)
            m_bytes.clear();
        // As a picture decoded in place takes them: one that moves sets up its frames.
        adopt(bytes, std::move(picture));
        return;
    }
    // Refused ahead: what the source's decoder said is what is wrong with the file; a source that
    // did not try leaves it to be decoded here, which says it.
    if (!offer.failure.isEmpty()) {
        fail(offer.failure);
        return;
    }
    if (ensureWhole())
        Q_EMIT changed();
}

bool TDecodedImage::ensureWhole() const
{
    if ((!m_pending && m_picture.image.size() == m_natural) || m_bytes.isEmpty())
        return !m_picture.image.isNull();
    auto *self = const_cast<TDecodedImage *>(this);
    try {
        DecodedPicture picture = decodeWhole(m_bytes);
        picture.image = DecodedPicture::kept(picture.image);
        self->m_poll.stop();
        self->m_source = {};
        self->m_bytes.clear();
        self->m_file.reset();
        m_pending = false;
        self->m_natural = picture.image.size();
        m_picture = std::move(picture);
        return true;
    } catch (const Exception &error) {
        fail(error.message());
        return false;
    }
}

void TDecodedImage::fail(const QString &message) const
{
    // Said once: the picture stays blank afterwards.
    auto *self = const_cast<TDecodedImage *>(this);
    self->m_poll.stop();
    self->m_source = {};
    self->m_bytes.clear();
    m_pending = false;
    m_failure = message;
    Q_EMIT self->decodeFailed(message);
}

TDecodedImage::WholeSource TDecodedImage::wholeSource() const
{
    if (!m_failure.isEmpty())
        return [failure = m_failure]() -> DecodedPicture { throw EInvalidGraphic(failure); };
    // A picture holding fewer pixels than its own still holds its bytes.
    if ((m_pending || reduced()) && !m_bytes.isEmpty())
        return [bytes = m_bytes, path = m_file ? m_file->path() : QString()] {
            return DecodedPictures::decodeBytes(bytes, path);
        };
    return [held = m_picture] { return held; };
}

void TDecodedImage::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    // Waiting for pixels made elsewhere: nothing yet, or the reduced copy stretched meanwhile.
    if (m_pending && m_source)
        return;
    const QRectF device = painter.transform().mapRect(target);
    const bool larger
        = device.width() > m_picture.image.width() + 1 || device.height() > m_picture.image.height() + 1;
    if (m_pending || (larger && reduced() && !m_source))
        ensureWhole();
    if (m_picture.image.isNull())
        return;
    if (!transparent && hasAlpha())
        painter.fillRect(target, Qt::white);
    painter.drawImage(target, m_picture.image);
}

QImage TDecodedImage::toImage() const
{
    ensureWhole();
    return m_picture.image;
}

bool TDecodedImage::hasAlpha() const
{
    if (m_pending)
        ensureWhole();
    return m_picture.image.hasAlphaChannel();
}

const JpegCodec::Markers &TDecodedImage::carriedMarkers() const
{
    if (m_pending)
        ensureWhole();
    return m_picture.carried;
}

void TDecodedImage::setPicture(DecodedPicture picture)
{
    picture.image = DecodedPicture::kept(picture.image);
    m_natural = picture.natural.isValid() ? picture.natural : picture.image.size();
    m_picture = std::move(picture);
    Q_EMIT changed();
}

void TDecodedImage::setFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    m_picture.image = DecodedPicture::kept(frame);
    Q_EMIT changed();
}
