// The main window's placement under a real window manager (Xvfb and openbox): a window
// closed maximised comes back maximised and, once the user un-maximises it, where it
// stood; a placement stored on a larger screen comes back whole on the screen there is, its
// folder lists as high as the column inside the frame gives them.
// The window manager maximises and restores on a real double click on the title bar.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QtTest>

namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAVOLN"),
        QStringLiteral("BRINDLEWICK"));
}

int storedValue(const char *name)
{
    return store().value(QStringLiteral("WINDOW/") + QLatin1String(name)).toString().toInt();
}

QRect storedNormalRectangle()
{
    return QRect(QPoint(storedValue("PlaceNormPosL"), storedValue("PlaceNormPosT")),
        QPoint(storedValue("PlaceNormPosR") - 1, storedValue("PlaceNormPosB") - 1));
}

void storeNormalRectangle(const QRect &frame, int showCmd)
{
    QSettings settings = store();
    const auto write = [&](const char *name, int value) {
        settings.setValue(QStringLiteral("WINDOW/") + QLatin1String(name), QString::number(value));
    };
    write("PlaceShowCmd", showCmd);
    write("PlaceNormPosL", frame.left());
    write("PlaceNormPosT", frame.top());
    write("PlaceNormPosR", frame.left() + frame.width());
    write("PlaceNormPosB", frame.top() + frame.height());
}

// A double click with the real pointer on the window's title bar, which the window manager
// answers by maximising or restoring the window.
bool doubleClickTitleBar(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const int titleMiddle = frame.top() + (window.geometry().top() - frame.top()) / 2;
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(frame.left() + frame.width() / 3),
            QString::number(titleMiddle), QStringLiteral("click"), QStringLiteral("--repeat"),
            QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    return tool.waitForFinished(30000) && tool.exitCode() == 0;
}

// Shown, framed by the window manager and placed: the title bar is above the client area.
bool shownAndFramed(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000))
        return false;
    return QTest::qWaitFor([&] { return window.geometry().top() > window.frameGeometry().top(); }, 30000);
}

} // namespace

class TestPlacementX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QSettings settings = store();
        settings.remove(QStringLiteral("WINDOW"));
        settings.remove(QStringLiteral("PREFERENCE"));
    }

    // Maximised by the user, closed, started again and un-maximised: each round comes back to
    // the rectangle the window had before it was first maximised, and stores it again.
    void maximisedWindowComesBackWhereItStood()
    {
        TwoDrives drives;
        QRect normal;
        {
            TForm2 form(drives.table);
            QVERIFY(shownAndFramed(form));
            // Moved away from the design place, so that a window thrown to a corner shows.
            form.move(301, 207);
            QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry().topLeft(), QPoint(301, 207), 30000);
            normal = form.frameGeometry();
            QVERIFY(doubleClickTitleBar(form));
            QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized(), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(form.frameGeometry().width() > normal.width(), 30000);
            QVERIFY(form.close());
        }
        QCOMPARE(storedValue("PlaceShowCmd"), 3);
        QCOMPARE(storedNormalRectangle(), normal);

        for (int round = 0; round < 3; ++round) {
            TForm2 form(drives.table);
            QVERIFY(shownAndFramed(form));
            QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized(), 30000);
            // Maximised over the screen (Qt reads the frame's thickness a moment late; the client tells).
            QTRY_VERIFY_WITH_TIMEOUT(form.geometry().width() > normal.width() + 100, 30000);
            QVERIFY(doubleClickTitleBar(form));
            QTRY_VERIFY_WITH_TIMEOUT(!form.isMaximized(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry(), normal, 30000);
            // Maximised again before the close, as the user left it.
            QVERIFY(doubleClickTitleBar(form));
            QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized(), 30000);
            QVERIFY(form.close());
            QCOMPARE(storedValue("PlaceShowCmd"), 3);
            QCOMPARE(storedNormalRectangle(), normal);
        }
    }

    // Stored on a screen larger than this one: the window comes back whole on this screen, at its
    // size where it fits, and its next close stores where it now is.
    void placementFromALargerScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<int>("showCmd");
        // 1280 x 1024 here: all but a corner of 63 x 48 pixels lies beyond the right and bottom.
        QTest::newRow("beyond the bottom right") << QRect(1217, 976, 636, 466) << 1;
        QTest::newRow("wholly beyond the right") << QRect(1900, 100, 636, 466) << 1;
        QTest::newRow("above and left of the screen") << QRect(-700, -600, 636, 466) << 1;
        QTest::newRow("larger than the screen") << QRect(40, 30, 2400, 1600) << 1;
        QTest::newRow("maximised, beyond the bottom right") << QRect(1217, 976, 636, 466) << 3;
    }

    void placementFromALargerScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(int, showCmd);
        TwoDrives drives;
        storeNormalRectangle(stored, showCmd);
        TForm2 form(drives.table);
        QVERIFY(shownAndFramed(form));
        const QRect screen = form.screen()->availableGeometry();
        if (showCmd == 3) {
            QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized(), 30000);
            // Maximised by the window manager, not only asked for.
            QTRY_VERIFY_WITH_TIMEOUT(form.geometry().width() > stored.width() + 100, 30000);
            QVERIFY(doubleClickTitleBar(form));
            QTRY_VERIFY_WITH_TIMEOUT(!form.isMaximized(), 30000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(screen.contains(form.frameGeometry()), 30000);
        const QSize expected = stored.size().boundedTo(screen.size());
        QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry().size(), expected, 30000);
        const QRect shown = form.frameGeometry();
        if (showCmd == 1) {
            // No heights stored: half the column inside the frame, less 25.
            QTRY_COMPARE_WITH_TIMEOUT(form.Panel6->height(), form.height(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(form.repert_list->height(), form.height() / 2 - 25, 30000);
        }
        QVERIFY(form.close());
        QCOMPARE(storedNormalRectangle(), shown);
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestPlacementX11)
#include "tst_placement_x11.moc"
