// The program as a native Wayland client, as a user of a Wayland session runs it: a real
// sway on its headless back end, the program started as its own process (sway's user owns
// the Wayland socket), input through the compositor (sway's seat commands, a virtual mouse
// and keyboard, wtype), windows read back from sway's tree, and what only the program knows
// from the report the driver program writes (tests/desktop/reported_program.cpp).

#include "tests/support/HeadlessSway.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

const QString appId = QStringLiteral("brindlewick");
constexpr int waitMs = 20000;

// The one output, and so the layout that the virtual mouse's positions cover.
constexpr QSize layoutSize(1280, 1024);

// Every window floats at the size it asks for, as on a desktop that does not tile.
const QString swayConfiguration
    = QStringLiteral("output * resolution %1x%2\nfor_window [app_id=\".*\"] floating enable\n")
          .arg(layoutSize.width())
          .arg(layoutSize.height());

QRect rectangle(const QJsonValue &value)
{
    const QJsonArray box = value.toArray();
    if (box.size() == 4)
        return {box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
    const QJsonObject object = value.toObject();
    return {object[QLatin1String("x")].toInt(), object[QLatin1String("y")].toInt(),
        object[QLatin1String("width")].toInt(), object[QLatin1String("height")].toInt()};
}

// Reads lines from a child's standard output, waiting up to `waitMs` for one.
QByteArray nextLine(QProcess &child)
{
    const QDeadlineTimer deadline(waitMs);
    while (!child.canReadLine() && !deadline.hasExpired() && child.state() != QProcess::NotRunning)
        child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return child.canReadLine() ? child.readLine().trimmed() : QByteArray();
}

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
}

// The window of the process `pid` (whose app_id is `id`) in sway's tree, or an empty object.
QJsonObject windowOfProcess(const HeadlessSway &sway, qint64 pid, const QString &id = appId)
{
    const QList<QJsonObject> windows = sway.windows(id);
    for (const QJsonObject &window : windows)
        if (window[QLatin1String("pid")].toInteger() == pid)
            return window;
    return {};
}

// A client of the session: started as sway's user, in `home`.
void startClient(QProcess &client, const HeadlessSway &sway, const QString &home, const QString &program,
    const QStringList &arguments = {})
{
    client.setProcessEnvironment(sway.clientEnvironment(home));
    client.setWorkingDirectory(home);
    HeadlessSway::startAsSessionUser(client);
    client.start(program, arguments);
}

// A mouse and a keyboard on sway's seat for as long as the object lives: a headless seat has
// none, and without them no client gets pointer or keyboard events (tests/desktop/virtual_input).
// Its moves are real pointer motion: sway's own "seat cursor set" warps the cursor without a
// motion event for a client whose button is held, so a drag never begins with it.
class SeatDevices {
public:
    explicit SeatDevices(const HeadlessSway &sway)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startClient(m_process, sway, sway.runtimeFolder(), QStringLiteral(VIRTUAL_INPUT),
            {QString::number(layoutSize.width()), QString::number(layoutSize.height())});
        m_ready = nextLine(m_process) == "ready";
    }
    ~SeatDevices()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            endProcess(m_process);
    }
    bool ready() const { return m_ready; }
    bool command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        return nextLine(m_process) == "done";
    }
    bool moveTo(const QPoint &at)
    {
        return command("move " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()));
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// A home folder for the program, sway's user's: pictures in A, an empty B, and settings that
// open the panes on them.
class ProgramHome {
public:
    ProgramHome()
    {
        m_dir.makeImage(QStringLiteral("A/photo.bmp"), TestDir::pattern(64, 48));
        m_dir.makeImage(QStringLiteral("A/other.bmp"), TestDir::pattern(30, 20));
        m_dir.makeDir(QStringLiteral("B"));
        QSettings settings(settingsFile(), QSettings::IniFormat);
        const QString drive = QStorageInfo(m_dir.path()).rootPath();
        settings.setValue(QStringLiteral("CHEMIN/lecteur1"), drive);
        settings.setValue(QStringLiteral("CHEMIN/repertoire1"), path(QStringLiteral("A")));
        settings.setValue(QStringLiteral("CHEMIN/lecteur2"), drive);
        settings.setValue(QStringLiteral("CHEMIN/repertoire2"), path(QStringLiteral("B")));
        settings.sync();
        HeadlessSway::handOver(m_dir.path());
    }
    QString path(const QString &relative = {}) const { return m_dir.path(relative); }
    QString settingsFile() const { return path(QStringLiteral(".config/KESTRAVOLN/BRINDLEWICK.conf")); }
    TestDir &dir() { return m_dir; }

private:
    TestDir m_dir;
};

// The driver program (the program with its report), or the program itself.
class Program {
public:
    Program(const HeadlessSway &sway, const QString &home,
        const QString &program = QStringLiteral(REPORTED_PROGRAM), const QStringList &extraEnvironment = {})
        : m_sway(sway)
    {
        QProcessEnvironment environment = m_sway.clientEnvironment(home);
        for (const QString &setting : extraEnvironment)
            environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(home);
        HeadlessSway::startAsSessionUser(m_process);
        m_process.start(program, QStringList {});
    }
    // The next test begins without this program's window in the tree.
    ~Program()
    {
        const qint64 pid = m_process.processId();
        endProcess(m_process);
        const QDeadlineTimer deadline(waitMs);
        while (!windowOfProcess(m_sway, pid).isEmpty() && !deadline.hasExpired())
            QTest::qWait(20); // sway's tree is polled: it sends no event this suite hears
    }

    // Its window in sway's tree, or an empty object.
    QJsonObject window() const { return windowOfProcess(m_sway, m_process.processId()); }

    QProcess &process() { return m_process; }
    QJsonObject report()
    {
        m_process.write("report\n");
        return QJsonDocument::fromJson(nextLine(m_process)).object();
    }
    // What the program wrote on its error output, read as it arrives.
    QString errors()
    {
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_errors;
    }

private:
    const HeadlessSway &m_sway;
    QProcess m_process;
    QString m_errors;
};

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

    std::unique_ptr<HeadlessSway> m_sway;
    std::unique_ptr<SeatDevices> m_seat;

    // The window of the program that gave `report`: a program that has just ended may still
    // have one in the tree.
    QJsonObject windowOf(const QJsonObject &report) const
    {
        return windowOfProcess(*m_sway, report[QLatin1String("pid")].toInteger());
    }

    // Where the window's client area begins on the layout: sway's rectangle of the window, its
    // content within it, and the frame Qt draws itself where the compositor draws none.
    QPoint clientOrigin(const QJsonObject &report) const
    {
        const QJsonObject window = windowOf(report);
        const QPoint content = rectangle(window[QLatin1String("rect")]).topLeft()
            + rectangle(window[QLatin1String("window_rect")]).topLeft();
        const QJsonArray margins = report[QLatin1String("margins")].toArray();
        return content + QPoint(margins[0].toInt(), margins[1].toInt());
    }

    // The centre of `inWindow` (a rectangle in the report) on the layout.
    QPoint onLayout(const QJsonObject &report, const QJsonValue &inWindow) const
    {
        return clientOrigin(report) + rectangle(inWindow).center();
    }

    // The size of the program's window without sway's borders and title.
    static QSize clientSize(const Program &program)
    {
        return rectangle(program.window()[QLatin1String("window_rect")]).size();
    }

    // A click of the left button through sway's seat. The cursor comes from the corner, so that a
    // window that opened under it still sees it arrive.
    void click(const QPoint &at)
    {
        for (const QPoint &step : {QPoint(1, 1), at})
            QVERIFY(swayAccepts({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"),
                QStringLiteral("set"), QString::number(step.x()), QString::number(step.y())}));
        for (const char *step : {"press", "release"})
            QVERIFY(swayAccepts({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"),
                QLatin1String(step), QStringLiteral("button1")}));
    }

    bool swayAccepts(const QStringList &command) const
    {
        return QJsonDocument::fromJson(m_sway->message(command))
            .array()
            .first()[QLatin1String("success")]
            .toBool();
    }

    // Types `key` (an XKB key name) through the virtual keyboard protocol.
    void type(const QString &key)
    {
        QProcess wtype;
        startClient(
            wtype, *m_sway, m_sway->runtimeFolder(), QStringLiteral("wtype"), {QStringLiteral("-k"), key});
        QVERIFY(wtype.waitForFinished(waitMs));
        QCOMPARE(wtype.exitCode(), 0);
    }

    // Holds the left button down at `from`.
    void holdAt(const QPoint &from)
    {
        QVERIFY(m_seat->moveTo(from));
        QVERIFY(m_seat->command("press"));
    }

    // Moves the held button in `steps` from `from` to `to` and releases it there after a few
    // moves over it (so that the target has answered before the drop): a drag as a hand makes
    // it, which the compositor turns into a data-device drag.
    void dragHeld(const QPoint &from, const QPoint &to, int steps)
    {
        for (int step = 1; step <= steps; ++step) {
            QVERIFY(m_seat->moveTo(from + (to - from) * step / steps));
            QTest::qWait(20); // moves at a hand's pace, as the compositor expects a drag
        }
        for (int wiggle = 0; wiggle < 12; ++wiggle) {
            QVERIFY(m_seat->moveTo(to + QPoint(wiggle % 2, 0)));
            QTest::qWait(20); // moves at a hand's pace, as the compositor expects a drag
        }
        QVERIFY(m_seat->command("release"));
    }

    // The program's report once its window is on screen, the program knows it has the keyboard
    // (its first events are through) and pane 1 has read its folder; empty when that does not come.
    QJsonObject shownProgram(Program &program)
    {
        const QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired()) {
            const QJsonObject report = program.report();
            if (windowOf(report)[QLatin1String("focused")].toBool()
                && report[QLatin1String("active")].toBool()
                && !report[QLatin1String("filtre_rep")][QLatin1String("items")].toArray().isEmpty())
                return report;
            QTest::qWait(50); // the program's report is polled: another process, no event here
        }
        return {};
    }

    QJsonObject item(const QJsonObject &report, const QString &list, const QString &name) const
    {
        const QJsonArray items = report[list][QLatin1String("items")].toArray();
        for (const QJsonValue entry : items)
            if (entry[QLatin1String("name")].toString() == name)
                return entry.toObject();
        return {};
    }

    // Closes the program as the compositor's close button does, and waits for it to end.
    void closeWindow(Program &program)
    {
        QVERIFY(swayAccepts({QStringLiteral("[app_id=\"%1\"]").arg(appId), QStringLiteral("kill")}));
        QVERIFY(program.process().waitForFinished(waitMs));
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"sway", "swaymsg", "wtype"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        m_sway = std::make_unique<HeadlessSway>(swayConfiguration);
        QVERIFY2(m_sway->ready(), qPrintable(m_sway->failure()));
        m_seat = std::make_unique<SeatDevices>(*m_sway);
        QVERIFY(m_seat->ready());
    }

    void cleanupTestCase()
    {
        m_seat.reset();
        m_sway.reset();
    }

    // The program itself, started as a user of a Wayland session starts it: a window of its
    // own in the compositor's tree, not an X11 window through XWayland (none runs), and not a
    // word on its error output from start to close.
    void showsAsNativeWaylandClient()
    {
        ProgramHome home;
        Program program(*m_sway, home.path(), QStringLiteral(BRINDLEWICK));
        QTRY_VERIFY_WITH_TIMEOUT(!program.window().isEmpty(), waitMs);
        const QJsonObject window = program.window();
        QCOMPARE(window[QLatin1String("shell")].toString(), QStringLiteral("xdg_shell"));
        QVERIFY(window[QLatin1String("name")].toString().startsWith(QLatin1String("Brindlewick")));
        closeWindow(program);
        QCOMPARE(program.errors(), QString());
    }

    // A second start, while the first copy runs, ends at once without a window; the first
    // copy keeps its one window.
    void secondStartEndsAtOnce()
    {
        ProgramHome home;
        Program first(*m_sway, home.path(), QStringLiteral(BRINDLEWICK));
        QTRY_VERIFY_WITH_TIMEOUT(!first.window().isEmpty(), waitMs);
        Program second(*m_sway, home.path(), QStringLiteral(BRINDLEWICK));
        QVERIFY(second.process().waitForFinished(waitMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(m_sway->windows(appId).size(), 1);
        QCOMPARE(first.process().state(), QProcess::Running);
        closeWindow(first);
    }

    // The size a user gives the window comes back at the next start; so does the maximized
    // state, which the program asks of the compositor. sway never maximizes a window (it grants
    // no such request), so there the window keeps the size it was given; the position is the
    // compositor's. Neither start nor close says a word on the error output.
    void sizeAndStateAreRestored()
    {
        ProgramHome home;
        QSize given;
        {
            Program program(*m_sway, home.path(), QStringLiteral(BRINDLEWICK));
            QTRY_VERIFY_WITH_TIMEOUT(!program.window().isEmpty(), waitMs);
            const QSize first = clientSize(program);
            // sway's size is the window's with its borders and title; the client's is what counts.
            QVERIFY(swayAccepts({QStringLiteral("[app_id=\"%1\"]").arg(appId), QStringLiteral("resize"),
                QStringLiteral("set"), QStringLiteral("700"), QStringLiteral("500")}));
            QTRY_VERIFY_WITH_TIMEOUT((given = clientSize(program)) != first, waitMs);
            QVERIFY(given.width() > 600 && given.height() > 400);
            closeWindow(program);
            QCOMPARE(program.errors(), QString());
        }
        QSettings settings(home.settingsFile(), QSettings::IniFormat);
        const auto stored = [&](const char *name) {
            return settings.value(QStringLiteral("WINDOW/") + QLatin1String(name)).toInt();
        };
        QCOMPARE(QSize(stored("PlaceNormPosR") - stored("PlaceNormPosL"),
                     stored("PlaceNormPosB") - stored("PlaceNormPosT")),
            given);
        QCOMPARE(stored("PlaceShowCmd"), 1);
        // As a desktop that maximizes windows and lets them place themselves leaves it when the
        // user closes a maximized window.
        settings.setValue(QStringLiteral("WINDOW/PlaceShowCmd"), 3);
        const QRect placed(QPoint(83, 90), given);
        settings.setValue(QStringLiteral("WINDOW/PlaceNormPosL"), placed.left());
        settings.setValue(QStringLiteral("WINDOW/PlaceNormPosT"), placed.top());
        settings.setValue(QStringLiteral("WINDOW/PlaceNormPosR"), placed.left() + placed.width());
        settings.setValue(QStringLiteral("WINDOW/PlaceNormPosB"), placed.top() + placed.height());
        settings.sync();
        HeadlessSway::handOver(home.settingsFile());

        // The protocol log shows what the program asked of the compositor.
        Program program(
            *m_sway, home.path(), QStringLiteral(BRINDLEWICK), {QStringLiteral("WAYLAND_DEBUG=client")});
        QTRY_COMPARE_WITH_TIMEOUT(clientSize(program), given, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(program.errors().contains(QLatin1String(".set_maximized()")), waitMs);
        closeWindow(program);
        static const QRegularExpression protocolLine(QStringLiteral("^\\[\\s*[0-9.]+\\]"));
        QStringList said = program.errors().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        said.removeIf([](const QString &line) { return protocolLine.match(line).hasMatch(); });
        QCOMPARE(said, QStringList {});
    }

    // The panes list their folders; a click on a picture in pane 1's list previews it, Enter in
    // the list opens the enlarged view and Escape closes it.
    void clickPreviewsAndEnterEnlarges()
    {
        ProgramHome home;
        Program program(*m_sway, home.path());
        const QJsonObject report = shownProgram(program);
        QVERIFY(!report.isEmpty());
        QStringList names;
        for (const QJsonValue entry : report[QLatin1String("filtre_rep")][QLatin1String("items")].toArray())
            names << entry[QLatin1String("name")].toString();
        QCOMPARE(names, QStringList({QStringLiteral("other.bmp"), QStringLiteral("photo.bmp")}));
        QCOMPARE(report[QLatin1String("filtre_rep2")][QLatin1String("folder")].toString(),
            home.path(QStringLiteral("B")));

        click(onLayout(report,
            item(report, QStringLiteral("filtre_rep"), QStringLiteral("photo.bmp"))[QLatin1String("at")]));
        QTRY_COMPARE_WITH_TIMEOUT(
            program.report()[QLatin1String("filtre_rep")][QLatin1String("current")].toString(),
            home.path(QStringLiteral("A/photo.bmp")), waitMs);
        QCOMPARE(program.report()[QLatin1String("Image1")].toArray(), QJsonArray({64, 48}));
        QTRY_VERIFY_WITH_TIMEOUT(
            program.report()[QLatin1String("filtre_rep")][QLatin1String("focused")].toBool(), waitMs);

        type(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(program.report()[QLatin1String("enlarged")].toBool(), waitMs);
        type(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.report()[QLatin1String("enlarged")].toBool(), waitMs);
        QCOMPARE(program.errors(), QString());
    }

    // A held Return repeats, and under Wayland there is no display server to ask whether the key
    // is still down: Qt makes the repeats itself and flags each one. The view opens once, when
    // the key comes up, and stays open.
    void heldReturnOpensTheViewOnce()
    {
        ProgramHome home;
        Program program(*m_sway, home.path());
        const QJsonObject report = shownProgram(program);
        QVERIFY(!report.isEmpty());
        click(onLayout(report,
            item(report, QStringLiteral("filtre_rep"), QStringLiteral("photo.bmp"))[QLatin1String("at")]));
        QTRY_VERIFY_WITH_TIMEOUT(
            program.report()[QLatin1String("filtre_rep")][QLatin1String("focused")].toBool(), waitMs);

        // Held for twice sway's repeat delay (600 ms): a dozen repeats at its 25 a second.
        QProcess wtype;
        startClient(wtype, *m_sway, m_sway->runtimeFolder(), QStringLiteral("wtype"),
            {QStringLiteral("-P"), QStringLiteral("Return"), QStringLiteral("-s"), QStringLiteral("1200"),
                QStringLiteral("-p"), QStringLiteral("Return")});
        QVERIFY(wtype.waitForFinished(waitMs));
        QCOMPARE(wtype.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(program.report()[QLatin1String("enlarged")].toBool(), waitMs);
        QCOMPARE(program.report()[QLatin1String("enlargedShowings")].toInt(), 1);
        QCOMPARE(program.errors(), QString());
    }

    // A file dragged from pane 1's list onto pane 2's list is copied there; onto the bin it is
    // deleted once the user confirms the question with Return.
    void dragOfAFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("copied");
        QTest::newRow("onto pane 2's list") << QStringLiteral("filtre_rep2") << true << true;
        QTest::newRow("onto the bin") << QStringLiteral("Image3") << false << false;
    }

    void dragOfAFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, kept);
        QFETCH(bool, copied);
        ProgramHome home;
        const QString original = home.path(QStringLiteral("A/photo.bmp"));
        const QByteArray contents = TestFiles::contents(original);
        Program program(*m_sway, home.path());
        const QJsonObject report = shownProgram(program);
        QVERIFY(!report.isEmpty());
        const QPoint from = onLayout(report,
            item(report, QStringLiteral("filtre_rep"), QStringLiteral("photo.bmp"))[QLatin1String("at")]);
        click(from);
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.report()[QLatin1String("filtre_rep")][QLatin1String("current")].toString().isEmpty(),
            waitMs);

        holdAt(from);
        dragHeld(from, onLayout(report, report[QLatin1String("controls")][target]), 12);
        if (!kept) {
            QTRY_VERIFY_WITH_TIMEOUT(
                !program.report()[QLatin1String("question")].toString().isEmpty(), waitMs);
            type(QStringLiteral("Return"));
        }
        const QString copy = home.path(QStringLiteral("B/photo.bmp"));
        QTRY_COMPARE_WITH_TIMEOUT(QFile::exists(original), kept, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(QFile::exists(copy), copied, waitMs);
        if (copied) {
            QTRY_COMPARE_WITH_TIMEOUT(TestFiles::contents(copy), contents, waitMs);
        }
        QCOMPARE(program.errors(), QString());
    }

    // A file dragged from another Wayland client: dropped on pane 1's picture it opens its
    // folder in pane 2 and is answered as a copy, so the source never deletes the original; a
    // source that offers no copy (a move would delete it) and the controls that take the
    // program's own drags only are answered with nothing done.
    void fileFromAnotherClient_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("answer");
        const int copyOrMove = int(Qt::CopyAction | Qt::MoveAction);
        QTest::newRow("pane 1's picture") << QStringLiteral("Image1") << copyOrMove << int(Qt::CopyAction);
        // The lists and the bin open it in pane 2 as the rest of the window does.
        QTest::newRow("pane 2's file list")
            << QStringLiteral("filtre_rep2") << copyOrMove << int(Qt::CopyAction);
        QTest::newRow("the bin") << QStringLiteral("Image3") << copyOrMove << int(Qt::CopyAction);
        QTest::newRow("pane 1's picture, a move alone offered")
            << QStringLiteral("Image1") << int(Qt::MoveAction) << int(Qt::IgnoreAction);
    }

    void fileFromAnotherClient()
    {
        QFETCH(QString, control);
        QFETCH(int, offered);
        QFETCH(int, answer);
        ProgramHome home;
        const QString dropped
            = home.dir().makeImage(QStringLiteral("C/Pics/dropped.bmp"), TestDir::pattern(30, 20));
        HeadlessSway::handOver(home.path(QStringLiteral("C")));
        Program program(*m_sway, home.path());
        const QJsonObject report = shownProgram(program);
        QVERIFY(!report.isEmpty());

        QProcess source;
        startClient(source, *m_sway, home.path(), QStringLiteral(DRAG_SOURCE),
            {QUrl::fromLocalFile(dropped).toString(), QString::number(offered)});
        QVERIFY(nextLine(source).startsWith("ready"));
        // Beside the program's window, which sway centres.
        const QString sourceWindow = QStringLiteral("[pid=%1]").arg(source.processId());
        QTRY_VERIFY_WITH_TIMEOUT(swayAccepts({sourceWindow, QStringLiteral("move"),
                                     QStringLiteral("position"), QStringLiteral("20"), QStringLiteral("20")}),
            waitMs);
        QRect sourceRect;
        QTRY_COMPARE_WITH_TIMEOUT((sourceRect = rectangle(windowOfProcess(*m_sway, source.processId(),
                                       QStringLiteral("drag_source"))[QLatin1String("rect")]))
                                      .topLeft(),
            QPoint(20, 20), waitMs);
        const QPoint from = sourceRect.center();
        const QJsonArray size = report[QLatin1String("size")].toArray();
        QVERIFY(!QRect(clientOrigin(report), QSize(size[0].toInt(), size[1].toInt())).contains(from));

        holdAt(from);
        QCOMPARE(nextLine(source), QByteArray("started"));
        // The pointer leaves the source straight for the target: a Qt source under Wayland reports
        // the last action the compositor named even when the drop is then cancelled, so a path
        // over a control that takes drops would hide a refusal at the target.
        dragHeld(from, onLayout(report, report[QLatin1String("controls")][control]), 1);
        const QByteArray result = nextLine(source);
        QCOMPARE(result, "result " + QByteArray::number(answer));
        QVERIFY(QFile::exists(dropped));
        endProcess(source);

        const QString opened = home.path(QStringLiteral("C/Pics"));
        if (answer == int(Qt::CopyAction)) {
            QTRY_COMPARE_WITH_TIMEOUT(
                program.report()[QLatin1String("filtre_rep2")][QLatin1String("folder")].toString(), opened,
                waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(
                program.report()[QLatin1String("Image2")].toArray(), QJsonArray({30, 20}), waitMs);
        } else {
            const QJsonObject after = program.report();
            QCOMPARE(after[QLatin1String("filtre_rep2")][QLatin1String("folder")].toString(),
                home.path(QStringLiteral("B")));
            QCOMPARE(after[QLatin1String("Image2")].toArray(), QJsonArray({0, 0}));
        }
        QCOMPARE(program.process().state(), QProcess::Running);
        QCOMPARE(program.errors(), QString());
    }
};

BRINDLEWICK_TEST_MAIN(TestWayland)
#include "tst_wayland.moc"
