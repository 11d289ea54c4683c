/*
 * Checks that a window's show state and normal rectangle survive WindowPlacement::read and apply.
 * The reading cases put a live widget into the normal, maximised or minimised state and compare
 * what read returns with it. The applying case goes the other way: it writes a stored placement to
 * a hidden window, reads it back, then shows the window and reads again. Each case builds its own
 * QWidget, so nothing carries over between them.
 */
#include "platform/desktop/WindowPlacement.h"
#include "tests/support/TestMain.h"

#include <QWidget>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalWindowGivesItsFrameWithExclusiveEdges()
    {
        QWidget window;
        window.setGeometry(40, 50, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WindowPlacement placement = WindowPlacement::read(&window);
        const QRect frame = window.frameGeometry();
        QCOMPARE(placement.showCmd, int(WindowPlacement::ShowNormal));
        QCOMPARE(placement.normalLeft, frame.left());
        QCOMPARE(placement.normalTop, frame.top());
        // The right and bottom edges are one past the last pixel, unlike QRect::right(), which is
        // left + width - 1. A frame at left 40 and 300 wide must give 340, where right() would say
        // 339.
        QCOMPARE(placement.normalRight, frame.left() + frame.width());
        QCOMPARE(placement.normalBottom, frame.top() + frame.height());
        QCOMPARE(placement.normalRight - placement.normalLeft, frame.width());
    }

    void maximisedWindowKeepsItsNormalRectangle()
    {
        QWidget window;
        window.setGeometry(40, 50, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The frame around the 300 by 200 client area depends on the platform, so the expected
        // rectangle is measured before maximising.
        const WindowPlacement before = WindowPlacement::read(&window);
        window.showMaximized();
        // State changes can reach the widget through the event loop, so the test polls instead of
        // checking once.
        QTRY_VERIFY(window.isMaximized());
        const WindowPlacement maximised = WindowPlacement::read(&window);
        QCOMPARE(maximised.showCmd, int(WindowPlacement::ShowMaximized));
        QCOMPARE(maximised.normalLeft, before.normalLeft);
        QCOMPARE(maximised.normalTop, before.normalTop);
        QCOMPARE(maximised.normalRight, before.normalRight);
        QCOMPARE(maximised.normalBottom, before.normalBottom);
    }

    void minimisedWindowReadsAsMinimised()
    {
        QWidget window;
        window.setGeometry(40, 50, 300, 200);
        window.show();
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        QCOMPARE(WindowPlacement::read(&window).showCmd, int(WindowPlacement::ShowMinimized));
    }

    void applyRestoresPlacement_data()
    {
        QTest::addColumn<int>("showCmd");
        QTest::newRow("normal") << int(WindowPlacement::ShowNormal);
        QTest::newRow("maximised") << int(WindowPlacement::ShowMaximized);
        QTest::newRow("minimised") << int(WindowPlacement::ShowMinimized);
    }

    void applyRestoresPlacement()
    {
        QFETCH(int, showCmd);
        WindowPlacement stored;
        stored.showCmd = showCmd;
        stored.normalLeft = 60;
        stored.normalTop = 70;
        stored.normalRight = 460;
        stored.normalBottom = 370;
        QWidget window;
        window.setGeometry(0, 0, 100, 100);
        stored.apply(&window);
        // This read happens before the first show, so the values must already be held by the
        // hidden window: 60 to 460 is 400 wide, 70 to 370 is 300 high.
        const WindowPlacement back = WindowPlacement::read(&window);
        QCOMPARE(back.showCmd, showCmd);
        QCOMPARE(back.normalLeft, 60);
        QCOMPARE(back.normalTop, 70);
        QCOMPARE(back.normalRight, 460);
        QCOMPARE(back.normalBottom, 370);
        window.show();
        QTRY_COMPARE(window.isMaximized(), showCmd == WindowPlacement::ShowMaximized);
        QTRY_COMPARE(window.isMinimized(), showCmd == WindowPlacement::ShowMinimized);
        QCOMPARE(WindowPlacement::read(&window).showCmd, showCmd);
        // After showing, the whole placement is compared for the maximised row alone; the other
        // rows compare just showCmd.
        if (showCmd == WindowPlacement::ShowMaximized)
            QCOMPARE(WindowPlacement::read(&window), back);
    }

    void neverPlacedPositionsReadAsTheHostGivesThem()
    {
        QWidget window;
        const WindowPlacement placement = WindowPlacement::read(&window);
        QCOMPARE(placement.flags, 0);
        QCOMPARE(placement.minX, -1);
        QCOMPARE(placement.maxY, -1);
    }
};

BRINDLEWICK_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
