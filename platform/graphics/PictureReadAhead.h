#pragma once

// Decodes the pictures the user is about to see while the current one is shown:
// while the selection walks through a folder of large photos, the neighbours of the
// current entry are decoded in the decode pool at the scale they will be drawn at, and
// a selection that reaches one of them takes its pixels instead of decoding them again.
//
// The worker never reports anything: a file that cannot be opened or decoded is only
// remembered as such, and its selection loads it in the usual way, so that the same
// error reaches the user from the same place. Pixels are handed over only when the file
// still is what was decoded (device, inode, size and times as when opened). What is kept
// is bounded in entries and in bytes, and only the files last asked for are kept.
//
// The kinds that their library decodes whole (HEIF, AVIF, JPEG XL, PNG, WebP, TIFF) are never
// decoded on the window's thread when selected: the current one of them is always decoded here
// first, from the cheapest copy its file holds at the size shown, and its picture takes it when
// it is ready while the window goes on.
//
// The current file is decoded as the pool's work for the picture shown, apart from the
// neighbours, which are decoded one after the other as the pool's neighbour work: a neighbour
// being decoded never holds the current file back, and no neighbour's decode begins while the
// current file is being decoded.

#include "platform/graphics/DecodePool.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/sysutils/PictureFile.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TPicture;

// Made with std::make_shared: the pictures it supplies keep only a weak link to it.
class PictureReadAhead : public std::enable_shared_from_this<PictureReadAhead> {
public:
    struct Limits {
        int count = 0; // 0: nothing is read ahead
        qint64 bytes = 0;
    };
    // A few entries, and a share of the memory budget of one picture.
    static Limits defaultLimits();

    // The scale n/8 that a picture of this natural size will be drawn at. Called on the
    // worker thread: it must only read what it holds.
    using ScaleRule = std::function<int(QSize natural)>;

    // Decodes in `pool`, which outlives it.
    explicit PictureReadAhead(DecodePool &pool, Limits limits = defaultLimits());
    // Stops the work; a decode that is running is waited for.
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead &) = delete;
    PictureReadAhead &operator=(const PictureReadAhead &) = delete;

    // What becomes of the current file itself.
    enum class Current {
        // Its selection decodes it; what is kept for it stays.
        KeepOnly,
        // Decoded first, whole: it is shown in part (a photo at its own size in a window
        // far smaller), the first paint decodes only that part, and the whole is ready by
        // the time the picture moves. Wanted even while the keys outpace the decodes.
        DecodeFirst,
    };

    // The files to have ready, the most wanted first, around the `current` one; replaces
    // what was asked before. Pixels kept for other files are let go, and a decode running
    // for a file no longer wanted is thrown away when it ends. Only JPEG files are read
    // ahead.
    void request(const QString &current, const QStringList &paths, const ScaleRule &rule,
        Current what = Current::KeepOnly);

    // Lets the JPEG picture that `picture` holds take, when it is first drawn, the pixels
    // read ahead for its file at the scale it is drawn at, provided the file still is what
    // was decoded. A decode of that file that is running then is waited for (it is further
    // on than a new one would be), except by a first look at a part of the picture. Nothing
    // is asked before the picture is drawn, so keys that follow each other faster than the
    // window paints cost no decode.
    // A picture of the kinds decoded whole that waits for its pixels asks for them on the
    // window's thread until they are ready (never waiting), or decodes itself when they will
    // not come.
    void supply(TPicture &picture);

    // Forgets what was asked; waits for a decode that is running. Nothing is decoded
    // afterwards until the next request.
    void stop();

    // The direction of travel (+1 or -1) from the index given last time; the same as before
    // when the index did not change, +1 at first. More neighbours are read ahead that way.
    int travelTo(int index);

    Limits limits() const { return m_limits; }
    void setLimits(Limits limits);

    // What the worker did and holds, for checking and measuring.
    int decodeCount() const;
    int keptCount() const;
    qint64 keptBytes() const;
    // Whether pixels (or a failure) are kept for this file.
    bool holds(const QString &path) const;
    bool holdsFailure(const QString &path) const;
    // Whether files are queued or being decoded.
    bool busy() const;
    // Waits until nothing is queued or running.
    void waitUntilIdle();

    // The pool it decodes in, for the loads of the pictures it reads around.
    DecodePool &pool() const { return m_pool; }

private:
    // The current file's decode and the neighbours' run apart.
    enum Lane { ShownLane, NeighbourLane };
    struct LaneState {
        std::deque<QString> queue;
        QString running; // empty: nothing is being decoded
        std::atomic<bool> cancelRunning {false}; // the running decode is no longer wanted
        bool draining = false;
    };

    struct Entry {
        QString path;
        FileIdentity identity;
        QSize natural;
        int scaleNum = 0;
        QImage image; // null: the file could not be decoded
        qint64 bytes = 0;
        DecodedPicture decoded; // the kinds decoded whole: `image` is its pixels
        // A JPEG's pixels on the account of pictures shown, shared by the copies of the entry.
        std::shared_ptr<PictureBudget::ShownPixels> shown;
        QString failure; // the kinds decoded whole: what the decoder said when it failed
    };
    // Lets go of what is kept, the least wanted first, while the pictures shown need the room.
    void makeRoomForShown();

    void startLane(Lane lane);
    void drain(Lane lane);
    bool fallingBehind() const;
    // Whether `path` is being decoded, or queued, in either lane.
    bool running(const QString &path) const;
    bool queued(const QString &path) const;
    bool draining() const;
    QImage pixelsFor(const QString &path, const FileIdentity &identity, int scaleNum, bool waitForRunning);
    TDecodedImage::Offer offerFor(const QString &path, const FileIdentity &identity);
    // Decodes one file unless what is kept for it is still good (`decoded` tells); never throws.
    Entry decode(const QString &path, const ScaleRule &rule, const Entry *kept, qint64 byteLimit,
        const std::atomic<bool> &cancelled, bool *decoded) const;
    // Keeps a result, making room at the expense of files wanted less; drops it when none are.
    void keep(Entry entry);
    int rankOf(const QString &path) const;
    const Entry *find(const QString &path) const;
    bool wanted(const QString &path) const { return rankOf(path) >= 0; }

    DecodePool &m_pool;
    Limits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_wanted;
    ScaleRule m_rule;
    std::array<LaneState, 2> m_lanes;
    std::vector<Entry> m_entries;
    int m_decodeCount = 0;
    // How fast the worker goes against how fast the user asks: a worker that cannot keep up
    // only takes the processor from the selection's own decode.
    QElapsedTimer m_sinceRequest;
    qint64 m_requestGapMs = -1;
    QString m_paceCurrent; // the current file the gap was last measured to
    qint64 m_lastDecodeMs = 0;
    int m_lastIndex = -1;
    int m_direction = 1;
    int m_reclaimer = 0;
};
