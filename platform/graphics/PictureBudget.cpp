/*
 * Sets the memory limits for decoded pictures from the physical memory and keeps one process-wide
 * account of the pixels decoded for display. A ShownPixels token stands for its share: hold()
 * counts an image even past the limit and then runs the reclaimers, while reserve() refuses when
 * there is no room and becomes() later swaps that room for the decoded image. Destroying or moving
 * onto a token gives its share back. The size checks further down touch no account, only
 * arithmetic against bytes().
 */
#include "platform/graphics/PictureBudget.h"

#include "platform/sysutils/SystemMemory.h"

#include <QImageReader>
#include <QtNumeric>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace PictureBudget {

qint64 bytes()
{
    return physicalMemory() / 4;
}

namespace {

// 0 means no override, so shownBytes() falls back to the machine's share.
std::atomic<qint64> shownOverride {0};

// The account of ShownPixels: room reserved, and each picture's pixels once with the number of
// holders.
struct Account {
    std::mutex mutex;
    qint64 held = 0;
    struct Pixels {
        qint64 bytes = 0;
        int holders = 0;
    };
    std::map<qint64, Pixels> pixels;
    // Locked while reclaimers run, so that one is never removed during its call.
    std::recursive_mutex reclaimersMutex;
    std::map<int, ShownReclaimer> reclaimers;
    int nextId = 1;
};

// The account's two locks are taken in one order, reclaimersMutex before mutex; taking them the
// other way round could deadlock with reclaimIfPassed().
Account &account()
{
    static Account *const instance = new Account; // never destroyed: pictures may outlive main()
    return *instance;
}

// Counts `image` once more; the caller holds the lock.
qint64 countImage(Account &a, const QImage &image)
{
    // Copies of a QImage that share pixels share the cache key, so a second holder raises only the
    // count and `held` grows once.
    Account::Pixels &pixels = a.pixels[image.cacheKey()];
    if (pixels.holders++ == 0) {
        pixels.bytes = image.sizeInBytes();
        a.held += pixels.bytes;
    }
    return pixels.bytes;
}

// The first check lets go of the lock before any reclaimer runs: reclaimers release tokens, which
// locks the same non-recursive mutex. Reclaimers run in order of registration, and the loop ends
// as soon as the total is back within the limit.
void reclaimIfPassed()
{
    Account &a = account();
    {
        std::lock_guard lock(a.mutex);
        if (a.held <= shownBytes())
            return;
    }
    std::lock_guard lock(a.reclaimersMutex);
    for (const auto &[id, reclaimer] : a.reclaimers) {
        reclaimer();
        std::lock_guard held(a.mutex);
        if (a.held <= shownBytes())
            return;
    }
}

} // namespace

qint64 shownBytes()
{
    const qint64 set = shownOverride.load();
    // With 4 GiB of memory the budget is 1 GiB and this gives 256 MiB; from 8 GiB upwards the 512
    // MiB cap decides.
    return set > 0 ? set : qMin(bytes() / 4, qint64(512) << 20);
}

void setShownBytes(qint64 bytes)
{
    // Nothing is reclaimed here; a lower limit takes effect at the next hold(), reserve() or
    // becomes().
    shownOverride = qMax<qint64>(0, bytes);
}

ShownPixels::~ShownPixels()
{
    release();
}

ShownPixels::ShownPixels(ShownPixels &&other) noexcept
    : m_key(std::exchange(other.m_key, 0))
    , m_bytes(std::exchange(other.m_bytes, 0))
    , m_held(std::exchange(other.m_held, false))
{ }

ShownPixels &ShownPixels::operator=(ShownPixels &&other) noexcept
{
    if (this != &other) {
        release();
        m_key = std::exchange(other.m_key, 0);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void ShownPixels::release()
{
    if (!m_held)
        return;
    Account &a = account();
    std::lock_guard lock(a.mutex);
    // Reserved room belongs to this token alone and goes back whole; keyed pixels go back only
    // with their last holder.
    if (m_key == 0) {
        a.held -= m_bytes;
    } else if (const auto it = a.pixels.find(m_key); it != a.pixels.end() && --it->second.holders == 0) {
        a.held -= it->second.bytes;
        a.pixels.erase(it);
    }
    m_held = false;
    m_key = 0;
    m_bytes = 0;
}

ShownPixels ShownPixels::hold(const QImage &image)
{
    ShownPixels pixels;
    if (image.isNull())
        return pixels;
    {
        Account &a = account();
        std::lock_guard lock(a.mutex);
        pixels.m_bytes = countImage(a, image);
        pixels.m_key = image.cacheKey();
        pixels.m_held = true;
    }
    // Runs after the block above has unlocked the account. The image is already counted, so a
    // read-ahead dropping the same pixels leaves them in the total.
    reclaimIfPassed();
    return pixels;
}

ShownPixels ShownPixels::reserve(qint64 bytes)
{
    ShownPixels room;
    Account &a = account();
    std::lock_guard lock(a.mutex);
    if (bytes < 0 || a.held + bytes > shownBytes())
        return room;
    a.held += bytes;
    room.m_bytes = bytes;
    room.m_held = true;
    return room;
}

bool ShownPixels::becomes(const QImage &image)
{
    Account &a = account();
    std::lock_guard lock(a.mutex);
    const qint64 reserved = m_held && m_key == 0 ? m_bytes : 0;
    const auto known = a.pixels.find(image.cacheKey());
    const qint64 added = image.isNull() || known != a.pixels.end() ? 0 : image.sizeInBytes();
    // Within the room reserved, or within what is left beside it.
    const bool fits = added <= reserved || a.held - reserved + added <= shownBytes();
    if (image.isNull() || !fits) {
        a.held -= reserved;
        m_held = false;
        m_bytes = 0;
        return false;
    }
    a.held -= reserved;
    m_bytes = countImage(a, image);
    m_key = image.cacheKey();
    m_held = true;
    return true;
}

qint64 shownHeld()
{
    Account &a = account();
    std::lock_guard lock(a.mutex);
    return a.held;
}

int addShownReclaimer(ShownReclaimer reclaimer)
{
    Account &a = account();
    std::lock_guard lock(a.reclaimersMutex);
    const int id = a.nextId++;
    a.reclaimers.emplace(id, std::move(reclaimer));
    return id;
}

void removeShownReclaimer(int id)
{
    Account &a = account();
    std::lock_guard lock(a.reclaimersMutex);
    a.reclaimers.erase(id);
}

qint64 rgbImageBytes(QSize size)
{
    if (size.isEmpty())
        return 0;
    // Rounds the row up to 4 bytes: 5 pixels take 15 bytes, padded to 16.
    const qint64 row = (qint64(size.width()) * 3 + 3) / 4 * 4;
    return byteCount(row, size.height(), 1);
}

qint64 byteCount(qint64 width, qint64 height, qint64 bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    qint64 pixels = 0, total = 0;
    if (qMulOverflow(width, height, &pixels) || qMulOverflow(pixels, bytesPerPixel, &total))
        return std::numeric_limits<qint64>::max();
    return total;
}

qint64 byteCount(QSize size, qint64 bytesPerPixel)
{
    return byteCount(size.width(), size.height(), bytesPerPixel);
}

bool fits(QSize size, int bytesPerPixel)
{
    // byteCount() gives 0 for negative sides, which would pass the comparison below; an empty size
    // does fit.
    if (size.width() < 0 || size.height() < 0)
        return false;
    return byteCount(size, bytesPerPixel) <= bytes();
}

qint64 packedBytes(qint64 fileBytes, qint64 pixelsPerByte, int bytesPerPixel)
{
    // For 26 bytes of LZW at 4 bytes a pixel, 26 x 4096 x 4 = 425984, which is raised to the 16
    // MiB floor. The qMax keeps the upper bound from falling below the floor, as qBound needs.
    return qBound(PackedFloorBytes, byteCount(qMax<qint64>(fileBytes, 1), pixelsPerByte, bytesPerPixel),
        qMax(PackedFloorBytes, bytes()));
}

bool fitsPacked(QSize size, int bytesPerPixel, qint64 fileBytes, qint64 pixelsPerByte)
{
    if (size.width() < 0 || size.height() < 0)
        return false;
    return byteCount(size, bytesPerPixel)
        <= qMin(bytes(), packedBytes(fileBytes, pixelsPerByte, bytesPerPixel));
}

QString tooLargeText(QSize size)
{
    return QStringLiteral("Image trop grande pour la mémoire de cet ordinateur (%1 x %2 pixels)")
        .arg(size.width())
        .arg(size.height());
}

QString beyondFileText(QSize size, qint64 fileBytes)
{
    return QStringLiteral("Image incorrecte : %1 x %2 pixels annoncés, bien plus que n'en peut "
                          "peindre son fichier de %3 octets")
        .arg(size.width())
        .arg(size.height())
        .arg(fileBytes);
}

void applyTo(QImageReader &reader)
{
    // The reader counts in megabytes.
    reader.setAllocationLimit(int(qMin<qint64>(bytes() >> 20, std::numeric_limits<int>::max())));
}

} // namespace PictureBudget
