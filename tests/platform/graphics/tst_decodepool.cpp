// The decode pool: work for the picture shown overtakes queued work for the neighbours and never
// waits for it, and every piece of work given runs. Each case holds work on gates that the test
// opens, so that what runs when is decided by the test, not by the clock.

#include "platform/graphics/DecodePool.h"
#include "tests/support/TestMain.h"

#include <QTest>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Work that waits until the test opens it, and what ran, in order.
class Gates {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Work that notes `name` when it starts, then waits for the gates to open.
    std::function<void()> held(const QString &name)
    {
        return [this, name] {
            std::unique_lock lock(m_mutex);
            m_started << name;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        };
    }
    // Work that notes `name` and ends.
    std::function<void()> quick(const QString &name)
    {
        return [this, name] {
            std::lock_guard lock(m_mutex);
            m_started << name;
            m_changed.notify_all();
        };
    }
    // Waits until `count` pieces of work have started; what started, in order.
    QStringList waitForStarts(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started.size() >= count; });
        return m_started;
    }
    QStringList started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    QStringList m_started;
};

} // namespace

class TestDecodePool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threadsLeaveOneForThePictureShown_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
        QTest::newRow("asked for one") << 1;
    }

    // Neighbour work busy on every thread it may take: the picture shown still starts at once,
    // and the neighbour work queued behind waits for a neighbour to end.
    void threadsLeaveOneForThePictureShown()
    {
        QFETCH(int, threads);
        Gates gates;
        DecodePool pool(threads);
        const int neighbourThreads = pool.threadCount() - 1;
        QVERIFY(neighbourThreads >= 1);
        for (int i = 0; i < neighbourThreads; ++i)
            pool.start(DecodePool::Priority::Neighbour, gates.held(QStringLiteral("neighbour %1").arg(i)));
        gates.waitForStarts(neighbourThreads);
        pool.start(DecodePool::Priority::Neighbour, gates.quick(QStringLiteral("queued neighbour")));
        pool.start(DecodePool::Priority::Shown, gates.quick(QStringLiteral("shown")));
        // The picture shown ran while every neighbour still waits at its gate.
        QCOMPARE(gates.waitForStarts(neighbourThreads + 1).last(), QStringLiteral("shown"));
        QVERIFY(!gates.started().contains(QStringLiteral("queued neighbour")));
        gates.open();
        pool.waitForDone();
        QCOMPARE(gates.started().last(), QStringLiteral("queued neighbour"));
    }

    // Work for the picture shown given after neighbour work that is still queued starts first.
    void shownOvertakesQueuedNeighbours()
    {
        Gates gates;
        DecodePool pool(2);
        // Both threads held: one by a neighbour, one by an earlier picture shown.
        pool.start(DecodePool::Priority::Neighbour, gates.held(QStringLiteral("neighbour")));
        pool.start(DecodePool::Priority::Shown, gates.held(QStringLiteral("earlier shown")));
        gates.waitForStarts(2);
        pool.start(DecodePool::Priority::Neighbour, gates.quick(QStringLiteral("next neighbour")));
        pool.start(DecodePool::Priority::Shown, gates.quick(QStringLiteral("shown")));
        gates.open();
        pool.waitForDone();
        const QStringList order = gates.started();
        QCOMPARE(order.size(), 4);
        QVERIFY2(order.indexOf(QStringLiteral("shown")) < order.indexOf(QStringLiteral("next neighbour")),
            qPrintable(order.join(QStringLiteral(", "))));
    }

    // Every piece of work given runs, the queued ones too, before the pool goes.
    void everyPieceOfWorkRuns()
    {
        Gates gates;
        {
            DecodePool pool(2);
            pool.start(DecodePool::Priority::Neighbour, gates.held(QStringLiteral("held")));
            gates.waitForStarts(1);
            for (int i = 0; i < 20; ++i)
                pool.start(i % 2 ? DecodePool::Priority::Shown : DecodePool::Priority::Neighbour,
                    gates.quick(QString::number(i)));
            gates.open();
        }
        QCOMPARE(gates.started().size(), 21);
    }
};

BRINDLEWICK_TEST_MAIN(TestDecodePool)
#include "tst_decodepool.moc"
