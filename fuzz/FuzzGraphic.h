#pragma once

// What every decoder's fuzz target does with one input: read it as a picture of the
// kind and, when it is accepted, draw it small and large, as a pane and the enlarged
// view would. The program's own errors are the expected outcome of bad input. The kinds
// decoded whole also take the preview's road: the header alone, then the pixels made at
// a small size as the read-ahead makes them, handed over, played, and drawn larger.

#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TGraphic.h"
#include "platform/graphics/TJxlImage.h"
#include "platform/sysutils/Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzGraphic {

// An event loop whose clock runs as fast as the work: each turn delivers what was posted, then
// the timer that is due first, at once. The frames of a GIF picture, a tenth of a second or
// minutes apart, then play as fast as they decode, in the order their delays give; nothing waits.
class ForwardClock : public QAbstractEventDispatcher {
public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override
    {
        Q_EMIT awake();
        QCoreApplication::sendPostedEvents();
        const auto next = std::min_element(
            m_timers.begin(), m_timers.end(), [](const Timer &a, const Timer &b) { return a.due < b.due; });
        if (next == m_timers.end())
            return false;
        m_now = qMax(m_now, next->due);
        next->due = m_now + qMax<qint64>(1, next->interval);
        QObject *object = next->object;
        QTimerEvent event(next->id);
        // The timer's owner may stop it or start others: `next` is not used after this.
        QCoreApplication::sendEvent(object, &event);
        return true;
    }
    void registerSocketNotifier(QSocketNotifier *) override { }
    void unregisterSocketNotifier(QSocketNotifier *) override { }
    void registerTimer(int id, qint64 interval, Qt::TimerType type, QObject *object) override
    {
        m_timers.push_back({id, interval, type, object, m_now + interval});
    }
    bool unregisterTimer(int id) override
    {
        return std::erase_if(m_timers, [id](const Timer &timer) { return timer.id == id; }) > 0;
    }
    bool unregisterTimers(QObject *object) override
    {
        return std::erase_if(m_timers, [object](const Timer &timer) { return timer.object == object; }) > 0;
    }
    QList<TimerInfo> registeredTimers(QObject *object) const override
    {
        QList<TimerInfo> timers;
        for (const Timer &timer : m_timers) {
            if (timer.object == object)
                timers.append({timer.id, int(timer.interval), timer.type});
        }
        return timers;
    }
    int remainingTime(int id) override
    {
        for (const Timer &timer : m_timers) {
            if (timer.id == id)
                return int(qMax<qint64>(0, timer.due - m_now));
        }
        return -1;
    }
    void wakeUp() override { }
    void interrupt() override { }

private:
    struct Timer {
        int id;
        qint64 interval;
        Qt::TimerType type;
        QObject *object;
        qint64 due;
    };
    std::vector<Timer> m_timers;
    qint64 m_now = 0;
};

// Fonts and the SVG renderer want an application object; one lives for the whole run. With
// `forwardClock`, its timers fire as soon as they are the next due (see ForwardClock).
inline void ensureApplication(bool forwardClock = false)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (forwardClock)
            QCoreApplication::setEventDispatcher(new ForwardClock);
        static QGuiApplication app(argc, argv);
    }
}

// Draws an accepted picture small and large (at most 2048 pixels a side), transparent and opaque.
inline void drawSmallAndLarge(const TGraphic &graphic)
{
    for (const QSize target :
        {QSize(64, 48), QSize(qMin(graphic.width(), 2048), qMin(graphic.height(), 2048))}) {
        if (target.isEmpty())
            continue;
        QImage canvas(target, QImage::Format_RGB32);
        QPainter painter(&canvas);
        graphic.draw(painter, QRectF(canvas.rect()), true);
        graphic.draw(painter, QRectF(canvas.rect()), false);
    }
}

// Plays a GIF picture of several frames as a shown pane does, each frame drawn as it comes, then
// pauses it and plays it on as a pane hidden and shown again: a few rounds of its frames, or ten
// minutes of the application's clock (a frame's delay is the file's), whichever ends first. Run
// with the forward clock, so that the delays take no time.
inline int frameCountOf(const TGraphic &graphic)
{
    if (const auto *gif = qobject_cast<const TGIFImage *>(&graphic))
        return gif->frameCount();
    if (const auto *jxl = qobject_cast<const TJxlImage *>(&graphic))
        return jxl->frameCount();
    return 1;
}

inline void playFrames(TGraphic &graphic)
{
    const int frameCount = frameCountOf(graphic);
    if (frameCount < 2)
        return;
    constexpr int MaxWaitMs = 10 * 60 * 1000;
    const int maxFrames = qMin(3 * frameCount, 24);
    int frames = 0;
    QEventLoop loop;
    QObject::connect(&graphic, &TGraphic::changed, &loop, [&] {
        QImage canvas(48, 32, QImage::Format_RGB32);
        QPainter painter(&canvas);
        graphic.draw(painter, QRectF(canvas.rect()), frames % 2 == 0);
        if (++frames == maxFrames / 2) {
            graphic.setShown(false);
            graphic.setShown(true);
        }
        if (frames >= maxFrames)
            loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] { graphic.setShown(true); });
    QTimer::singleShot(MaxWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    graphic.setShown(false);
}

template<class G> int run(const uint8_t *data, size_t size)
{
    ensureApplication();
    G graphic;
    try {
        graphic.loadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Exception &) {
        return 0;
    }
    drawSmallAndLarge(graphic);
    return 0;
}

// The preview's road for a kind decoded whole (G has a static decode(bytes, shownFor)): the header
// read alone, then the pixels made as the read-ahead makes them for a frame of 160 x 120 (a
// thumbnail where the file has one large enough), handed over, or the decoder's message; then
// played (run with the forward clock) and drawn small and large, which decodes the whole
// picture where a thumbnail was shown.
template<class G> void readForPreview(const QByteArray &bytes)
{
    G graphic;
    try {
        graphic.loadHeaderFromBytes(bytes);
    } catch (const Exception &) {
        return;
    }
    TDecodedImage::Offer offer;
    try {
        offer.picture
            = G::decode(bytes, [](QSize natural) { return natural.scaled(160, 120, Qt::KeepAspectRatio); });
        offer.state = TDecodedImage::Offer::State::Ready;
    } catch (const Exception &error) {
        offer.failure = error.message();
    }
    graphic.setPixelSource([offer] { return offer; });
    playFrames(graphic);
    drawSmallAndLarge(graphic);
}

} // namespace FuzzGraphic
