// Only one copy runs: a second start ends at once with exit code 0 and no
// window; a copy killed outright does not block the next start.

#include "platform/desktop/SingleInstance.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QtTest>

class TestSingleInstance : public QObject {
    Q_OBJECT

    // Starts the real program and waits until it holds the lock.
    static void startFirstCopy(QProcess &process)
    {
        process.start(QStringLiteral(BRINDLEWICK_BINARY), {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance(QStringLiteral("brindlewick")).otherCopyRunning(), 20000);
        QCOMPARE(process.state(), QProcess::Running);
    }

private Q_SLOTS:
    void lockIsExclusiveWithinAndAcrossObjects()
    {
        SingleInstance first(QStringLiteral("brindlewick-unit"));
        QVERIFY(!first.otherCopyRunning());
        SingleInstance second(QStringLiteral("brindlewick-unit"));
        QVERIFY(second.otherCopyRunning());
    }

    void secondCopyEndsAtOnceAndFirstStays()
    {
        QProcess first;
        startFirstCopy(first);

        QProcess second;
        second.start(QStringLiteral(BRINDLEWICK_BINARY), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A copy killed outright releases its lock with the process.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(!SingleInstance(QStringLiteral("brindlewick")).otherCopyRunning());

        QProcess third;
        startFirstCopy(third);
        third.kill();
        QVERIFY(third.waitForFinished(10000));
    }
};

BRINDLEWICK_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
