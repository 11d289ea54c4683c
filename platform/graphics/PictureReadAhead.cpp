#include "platform/graphics/PictureReadAhead.h"

#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"

#include <algorithm>

namespace {

bool isJpeg(const QString &path)
{
    const QString extension = TPicture::extensionOf(path);
    return extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}

bool readsAhead(const QString &path)
{
    return isJpeg(path) || DecodedPictures::namesDecodedKind(path);
}

} // namespace

PictureReadAhead::Limits PictureReadAhead::defaultLimits()
{
    // One behind and a few ahead, with room for a change of direction; a quarter of what
    // one picture may take holds several 24-megapixel photos at full size.
    return {6, PictureBudget::bytes() / 4};
}

PictureReadAhead::PictureReadAhead(DecodePool &pool, Limits limits)
    : m_pool(pool)
    , m_limits(limits)
{
    m_reclaimer = PictureBudget::addShownReclaimer([this] { makeRoomForShown(); });
}

PictureReadAhead::~PictureReadAhead()
{
    PictureBudget::removeShownReclaimer(m_reclaimer);
    stop();
}

void PictureReadAhead::makeRoomForShown()
{
    std::lock_guard lock(m_mutex);
    while (!m_entries.empty() && PictureBudget::shownHeld() > PictureBudget::shownBytes()) {
        const auto leastWanted = std::max_element(m_entries.begin(), m_entries.end(),
            [&](const Entry &a, const Entry &b) { return rankOf(a.path) < rankOf(b.path); });
        m_entries.erase(leastWanted);
    }
    // What is being decoded holds its room until it ends: it is given up.
    if (PictureBudget::shownHeld() > PictureBudget::shownBytes())
        for (LaneState &lane : m_lanes)
            if (!lane.running.isEmpty())
                lane.cancelRunning = true;
}

void PictureReadAhead::request(
    const QString &current, const QStringList &paths, const ScaleRule &rule, Current what)
{
    std::lock_guard lock(m_mutex);
    m_wanted.clear();
    for (LaneState &lane : m_lanes)
        lane.queue.clear();
    m_rule = rule;
    // The pace is the user's, from one current file to the next: a file asked for again (the view
    // taking the picture it shows) is no key pressed, and must not look like the keys outpacing us.
    if (current != m_paceCurrent || !m_sinceRequest.isValid()) {
        m_requestGapMs = m_sinceRequest.isValid() ? m_sinceRequest.restart() : -1;
        if (!m_sinceRequest.isValid())
            m_sinceRequest.start();
        m_paceCurrent = current;
    }
    if (m_limits.count > 0 && !current.isEmpty()) {
        // What is kept or being decoded for the current file is its selection's to take.
        m_wanted << current;
        // A decode of it already running, in either lane, is further on than a new one.
        if (((what == Current::DecodeFirst && isJpeg(current)) || DecodedPictures::namesDecodedKind(current))
            && !running(current))
            m_lanes[ShownLane].queue.push_back(current);
    }
    if (m_limits.count > 0 && !fallingBehind()) {
        for (const QString &path : paths) {
            if (readsAhead(path) && !m_wanted.contains(path) && m_wanted.size() < m_limits.count) {
                m_wanted << path;
                // Queued even when kept: the worker checks that the file has not changed.
                if (!running(path))
                    m_lanes[NeighbourLane].queue.push_back(path);
            }
        }
    }
    std::erase_if(m_entries, [&](const Entry &entry) { return !wanted(entry.path); });
    for (LaneState &lane : m_lanes) {
        // A file the user has passed is not worth the rest of its decode.
        if (!lane.running.isEmpty() && !wanted(lane.running))
            lane.cancelRunning = true;
    }
    startLane(ShownLane);
    startLane(NeighbourLane);
}

// Called with the mutex held.
void PictureReadAhead::startLane(Lane lane)
{
    LaneState &state = m_lanes[size_t(lane)];
    // The neighbours wait for the current file: their decodes would take the processor from it.
    if (state.queue.empty() || state.draining || (lane == NeighbourLane && m_lanes[ShownLane].draining))
        return;
    state.draining = true;
    m_pool.start(lane == ShownLane ? DecodePool::Priority::Shown : DecodePool::Priority::Neighbour,
        [this, lane] { drain(lane); });
}

// Full-size photos decode slower than a repeating key asks for them: then nothing is read
// ahead until the keys slow down (a pause lets the worker prepare the neighbours again).
bool PictureReadAhead::fallingBehind() const
{
    constexpr qint64 SlowDecodeMs = 150;
    return m_lastDecodeMs > SlowDecodeMs && m_requestGapMs >= 0 && m_lastDecodeMs > 2 * m_requestGapMs;
}

bool PictureReadAhead::running(const QString &path) const
{
    return std::any_of(
        m_lanes.begin(), m_lanes.end(), [&](const LaneState &lane) { return lane.running == path; });
}

bool PictureReadAhead::queued(const QString &path) const
{
    return std::any_of(m_lanes.begin(), m_lanes.end(), [&](const LaneState &lane) {
        return std::find(lane.queue.begin(), lane.queue.end(), path) != lane.queue.end();
    });
}

bool PictureReadAhead::draining() const
{
    return std::any_of(m_lanes.begin(), m_lanes.end(), [](const LaneState &lane) { return lane.draining; });
}

void PictureReadAhead::drain(Lane lane)
{
    LaneState &state = m_lanes[size_t(lane)];
    for (;;) {
        QString path;
        ScaleRule rule;
        Entry kept;
        bool hasKept = false;
        qint64 byteLimit = 0;
        {
            std::lock_guard lock(m_mutex);
            // A neighbour's decode that has not begun waits while the current file is decoded;
            // the current file's lane takes the neighbours up again when it is done.
            if (state.queue.empty() || (lane == NeighbourLane && m_lanes[ShownLane].draining)) {
                state.draining = false;
                if (lane == ShownLane)
                    startLane(NeighbourLane);
                m_changed.notify_all();
                return;
            }
            path = state.queue.front();
            state.queue.pop_front();
            rule = m_rule;
            byteLimit = m_limits.bytes;
            if (const Entry *entry = find(path)) {
                kept = *entry;
                hasKept = true;
            }
            state.running = path;
            state.cancelRunning = false;
        }
        bool decoded = false;
        QElapsedTimer decodeTime;
        decodeTime.start();
        Entry entry = decode(path, rule, hasKept ? &kept : nullptr, byteLimit, state.cancelRunning, &decoded);
        {
            std::lock_guard lock(m_mutex);
            state.running.clear();
            if (decoded) {
                ++m_decodeCount;
                // A decode given up half-way says nothing of how long one takes.
                if (!state.cancelRunning)
                    m_lastDecodeMs = decodeTime.elapsed();
            }
            if (state.cancelRunning) {
                // Given up half-way: not a verdict on the file. Wanted again meanwhile, it
                // is started again.
                if (wanted(path) && !queued(path))
                    state.queue.push_front(path);
            } else if (wanted(path)) {
                // A file the user has passed meanwhile is no longer wanted. One asked for at
                // another scale while it was decoded (the picture went into the view) is made
                // again at the new one.
                const bool stale = !entry.image.isNull() && m_rule && m_rule(entry.natural) != entry.scaleNum;
                keep(std::move(entry));
                if (stale && !queued(path))
                    state.queue.push_back(path);
            }
            m_changed.notify_all();
        }
    }
}

PictureReadAhead::Entry PictureReadAhead::decode(const QString &path, const ScaleRule &rule,
    const Entry *kept, qint64 byteLimit, const std::atomic<bool> &cancelled, bool *decoded) const
{
    Entry entry;
    entry.path = path;
    try {
        // Opened as the selection opens it: regular files only, never waiting on a FIFO.
        const std::shared_ptr<const PictureFile> file = PictureFile::open(path);
        entry.identity = file->identity();
        const bool unchanged = kept && kept->identity == entry.identity;
        if (DecodedPictures::namesDecodedKind(path)) {
            if (unchanged && (kept->image.isNull() || rule(kept->natural) == kept->scaleNum))
                return *kept;
            // The size shown is the one a JPEG of the same size would be decoded at.
            const auto shownFor
                = [&](QSize natural) { return JpegCodec::scaledSize(natural, rule(natural)); };
            *decoded = true;
            entry.decoded = DecodedPictures::readShown(*file, shownFor);
            entry.decoded.image = DecodedPicture::kept(entry.decoded.image);
            const QSize natural
                = entry.decoded.natural.isValid() ? entry.decoded.natural : entry.decoded.image.size();
            const int scaleNum = rule(natural);
            const QSize shown = JpegCodec::scaledSize(natural, scaleNum);
            // The whole picture shown smaller: a copy at the size shown is kept (and painted), not
            // the whole picture; a larger draw asks for the whole one again. A thumbnail, already
            // small, is kept as it is.
            if (scaleNum < 8 && !entry.decoded.natural.isValid()
                && entry.decoded.image.width() > shown.width()) {
                entry.decoded.image
                    = entry.decoded.image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                entry.decoded.natural = natural;
            }
            entry.image = entry.decoded.image;
            entry.natural = entry.decoded.natural.isValid() ? entry.decoded.natural : entry.image.size();
            entry.scaleNum = scaleNum;
            entry.bytes = entry.image.sizeInBytes();
            if (entry.bytes > byteLimit) {
                // Too large to keep: its picture decodes it itself.
                entry.image = QImage();
                entry.decoded = {};
                entry.bytes = 0;
            }
            return entry;
        }
        if (unchanged && (kept->image.isNull() || rule(kept->natural) == kept->scaleNum))
            return *kept;
        entry.natural = unchanged ? kept->natural : JpegCodec::readHeader(*file).size;
        entry.scaleNum = rule(entry.natural);
        const QSize scaled = JpegCodec::scaledSize(entry.natural, entry.scaleNum);
        // A picture that could never be kept is not decoded at all, nor one that would pass what
        // the pictures shown leave: its picture then shows part by part.
        if (PictureBudget::byteCount(scaled, 3) > byteLimit)
            return entry;
        PictureBudget::ShownPixels room
            = PictureBudget::ShownPixels::reserve(PictureBudget::rgbImageBytes(scaled));
        if (!room)
            return entry;
        *decoded = true;
        entry.image = JpegCodec::decode(JpegCodec::Source(*file).cancelledBy(&cancelled), entry.scaleNum);
        if (!room.becomes(entry.image))
            entry.image = QImage();
        else
            entry.shown = std::make_shared<PictureBudget::ShownPixels>(std::move(room));
        entry.bytes = entry.image.sizeInBytes();
    } catch (const Exception &error) {
        // A kind decoded whole takes the decoder's word rather than decoding again on the window's
        // thread; a JPEG's selection decodes it again and reports what is wrong with it.
        entry.image = QImage();
        entry.bytes = 0;
        if (DecodedPictures::namesDecodedKind(path))
            entry.failure = error.message();
    } catch (...) {
        // Its selection decodes it again and reports what is wrong with it.
        entry.image = QImage();
        entry.bytes = 0;
    }
    return entry;
}

void PictureReadAhead::keep(Entry entry)
{
    std::erase_if(m_entries, [&](const Entry &kept) { return kept.path == entry.path; });
    const int rank = rankOf(entry.path);
    const auto fits = [&] {
        qint64 bytes = entry.bytes;
        for (const Entry &kept : m_entries)
            bytes += kept.bytes;
        return int(m_entries.size()) < m_limits.count && bytes <= m_limits.bytes;
    };
    while (!fits()) {
        // Room is made only at the expense of files wanted less than this one.
        const auto leastWanted = std::max_element(m_entries.begin(), m_entries.end(),
            [&](const Entry &a, const Entry &b) { return rankOf(a.path) < rankOf(b.path); });
        if (leastWanted == m_entries.end() || rankOf(leastWanted->path) <= rank)
            return;
        m_entries.erase(leastWanted);
    }
    m_entries.push_back(std::move(entry));
}

void PictureReadAhead::supply(TPicture &picture)
{
    if (auto *decodedImage = dynamic_cast<TDecodedImage *>(picture.graphic())) {
        if (!(decodedImage->pending() || decodedImage->reduced()) || !decodedImage->file())
            return;
        const std::weak_ptr<PictureReadAhead> self = weak_from_this();
        const QString path = decodedImage->file()->path();
        const FileIdentity identity = decodedImage->file()->identity();
        decodedImage->setPixelSource([self, path, identity] {
            const std::shared_ptr<PictureReadAhead> readAhead = self.lock();
            return readAhead ? readAhead->offerFor(path, identity) : TDecodedImage::Offer();
        });
        return;
    }
    auto *jpeg = dynamic_cast<TJPEGImage *>(picture.graphic());
    if (!jpeg || !jpeg->file())
        return;
    const std::weak_ptr<PictureReadAhead> self = weak_from_this();
    const QString path = jpeg->file()->path();
    const FileIdentity identity = jpeg->file()->identity();
    jpeg->setPixelSource([self, path, identity](int scaleNum, bool waitForRunning) {
        const std::shared_ptr<PictureReadAhead> readAhead = self.lock();
        return readAhead ? readAhead->pixelsFor(path, identity, scaleNum, waitForRunning) : QImage();
    });
}

QImage PictureReadAhead::pixelsFor(
    const QString &path, const FileIdentity &identity, int scaleNum, bool waitForRunning)
{
    std::unique_lock lock(m_mutex);
    if (waitForRunning)
        m_changed.wait(lock, [&] { return !running(path); });
    const Entry *entry = find(path);
    if (!entry || entry->identity != identity || entry->scaleNum != scaleNum)
        return {};
    return entry->image;
}

TDecodedImage::Offer PictureReadAhead::offerFor(const QString &path, const FileIdentity &identity)
{
    std::lock_guard lock(m_mutex);
    // Still to come while it is wanted and queued or being decoded.
    const bool coming = wanted(path) && (running(path) || queued(path));
    const Entry *entry = find(path);
    // What is kept at another scale than the one now shown is being made again.
    if (entry && entry->identity == identity
        && !(coming && m_rule && m_rule(entry->natural) != entry->scaleNum))
        return entry->image.isNull()
            ? TDecodedImage::Offer {TDecodedImage::Offer::State::Never, {}, entry->failure}
            : TDecodedImage::Offer {TDecodedImage::Offer::State::Ready, entry->decoded, {}};
    return coming ? TDecodedImage::Offer {TDecodedImage::Offer::State::Later, {}, {}}
                  : TDecodedImage::Offer();
}

void PictureReadAhead::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_wanted.clear();
        m_entries.clear();
        for (LaneState &lane : m_lanes) {
            lane.queue.clear();
            lane.cancelRunning = true;
        }
    }
    waitUntilIdle();
}

int PictureReadAhead::travelTo(int index)
{
    std::lock_guard lock(m_mutex);
    if (m_lastIndex >= 0 && index != m_lastIndex)
        m_direction = index < m_lastIndex ? -1 : 1;
    m_lastIndex = index;
    return m_direction;
}

void PictureReadAhead::setLimits(Limits limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
    m_entries.clear();
}

int PictureReadAhead::decodeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_decodeCount;
}

int PictureReadAhead::keptCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

qint64 PictureReadAhead::keptBytes() const
{
    std::lock_guard lock(m_mutex);
    qint64 bytes = 0;
    for (const Entry &entry : m_entries)
        bytes += entry.bytes;
    return bytes;
}

bool PictureReadAhead::holds(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    const Entry *entry = find(path);
    return entry && !entry->image.isNull();
}

bool PictureReadAhead::holdsFailure(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    const Entry *entry = find(path);
    return entry && entry->image.isNull();
}

bool PictureReadAhead::busy() const
{
    std::lock_guard lock(m_mutex);
    return draining();
}

void PictureReadAhead::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !draining(); });
}

int PictureReadAhead::rankOf(const QString &path) const
{
    return int(m_wanted.indexOf(path));
}

const PictureReadAhead::Entry *PictureReadAhead::find(const QString &path) const
{
    const auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.path == path; });
    return it == m_entries.end() ? nullptr : &*it;
}
