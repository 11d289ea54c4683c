// The wallpaper command through the main window, against the desktops' own tools on
// private back ends: gsettings on its key-file back end for GNOME, Cinnamon and MATE,
// a real xfconfd on a private session bus for XFCE, a stand-in Plasma shell on that bus
// whose script runs through a JavaScript engine for KDE, and xwallpaper on Xvfb for plain X11.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/Wallpaper.h"
#include "platform/desktop/WallpaperStrategy.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/FileLists.h"
#include "tests/support/HeadlessSway.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"
#include "tests/tools/RootWindow.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace TestFiles;

// A name a shell would read as several words, quotes and an option.
const QString awkwardName = QStringLiteral("-a b 'c' \"d\".jpg");

QImage solid(const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray bitmapOf(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "bmp");
    return buffer.data();
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    return output;
}

// The copies in the program's data folder.
QStringList storedCopies()
{
    return QDir(Wallpaper::storageFolder())
        .entryList({QStringLiteral("wallpaper-*")}, QDir::Files | QDir::Hidden);
}

QString onlyCopy()
{
    const QStringList copies = storedCopies();
    return copies.size() == 1 ? QDir(Wallpaper::storageFolder()).filePath(copies.first()) : QString();
}

// An X server of its own, named in DISPLAY while the object lives.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
        if (m_server.waitForStarted() && m_server.waitForReadyRead(20000))
            m_display = ":" + m_server.readLine().trimmed();
        m_saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_display);
    }
    ~PrivateDisplay()
    {
        qputenv("DISPLAY", m_saved);
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    bool ok() const { return m_display.size() > 1; }

private:
    QProcess m_server;
    QByteArray m_display;
    QByteArray m_saved;
};

// A desktop's own program running for the length of a test, stopped at the end.
class DesktopProcess {
public:
    DesktopProcess(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~DesktopProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The windows of pcmanfm on the display named in DISPLAY other than its desktop's (named
// "pcmanfm"): a file manager window or a message box, as xwininfo lists them.
QStringList pcmanfmWindowsBesideTheDesktop()
{
    QStringList others;
    const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    for (const QString &line : tree.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("(\"pcmanfm\" \"Pcmanfm\")"))
            && !line.contains(QLatin1String("\"pcmanfm\": (")))
            others << line.trimmed();
    }
    return others;
}

// The value of `key` in a key file whose values stand as written, without quoting.
QString keyFileValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return QStringLiteral("<no %1>").arg(key);
}

// The arguments of the swaybg running in the Wayland session of `runtime` (its XDG_RUNTIME_DIR):
// sway starts it detached, so it is known by its environment. Empty when none runs.
QStringList swaybgArguments(const QString &runtime)
{
    const QByteArray wanted = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : processes) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly) || !status.readAll().startsWith("Name:\tswaybg\n"))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(wanted))
            continue;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        for (const QByteArray &argument : commandLine.readAll().split('\0'))
            arguments << QString::fromUtf8(argument);
        if (!arguments.isEmpty() && arguments.last().isEmpty())
            arguments.removeLast();
        return arguments.mid(1);
    }
    return {};
}

} // namespace

// The Plasma shell's scripting service as a stand-in: it records the script and runs it in
// node against two desktops whose configuration it keeps, answering what the script printed.
class PlasmaShellStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    QStringList scripts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_scripts;
    }

public Q_SLOTS:
    Q_SCRIPTABLE QString evaluateScript(const QString &script)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_scripts << script;
        }
        static const QString desktops
            = QStringLiteral("var configs = [{}, {}];\n"
                             "function print(text) { console.log(text); }\n"
                             "function desktops() {\n"
                             "  return configs.map(function (config) {\n"
                             "    return { currentConfigGroup: [],\n"
                             "      set wallpaperPlugin(plugin) { config.plugin = plugin; },\n"
                             "      writeConfig: function (key, value) { "
                             "config[this.currentConfigGroup.join('/') + '/' + key] = value; },\n"
                             "      readConfig: function (key) { return "
                             "config[this.currentConfigGroup.join('/') + '/' + key]; } };\n"
                             "  });\n"
                             "}\n");
        QProcess node;
        node.start(QStringLiteral("node"), {QStringLiteral("-")});
        node.write(
            (desktops + script + QStringLiteral("\nconsole.error(JSON.stringify(configs));\n")).toUtf8());
        node.closeWriteChannel();
        node.waitForFinished(20000);
        {
            QMutexLocker lock(&m_mutex);
            m_configs = QString::fromUtf8(node.readAllStandardError()).trimmed();
        }
        return QString::fromUtf8(node.readAllStandardOutput());
    }

public:
    QString configs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_configs;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_scripts;
    QString m_configs;
};

class TestWallpaper : public QObject {
    Q_OBJECT

    TwoDrives *m_drives = nullptr;
    std::unique_ptr<TForm2> m_form;
    QByteArray m_jpeg = JpegCodec::encode(solid(Qt::red), 90);

    // Selects `name` in pane `pane` as its current entry, or nothing when empty, and runs the pane's
    // wallpaper command; no box may be shown.
    void makeWallpaper(int pane, const QString &name)
    {
        TFileListBox &list = pane == 1 ? *m_form->filtre_rep : *m_form->filtre_rep2;
        list.update();
        for (int i = 0; i < list.count(); ++i)
            list.setSelected(i, list.item(i) == name);
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i) == name)
                list.setItemIndex(i);
        ModalAnswerer noBox([](QWidget *modal) { modal->close(); });
        if (pane == 1)
            m_form->Makewallpaper1Click();
        else
            m_form->MakeWallpaper2Click();
        QVERIFY(JobWait::ended(*m_form));
        QCOMPARE(noBox.answered(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The data folder's own path holds spaces, quotes and a dash, as a user's may.
        const QString home = QDir::homePath() + QStringLiteral("/-home 'q' \"dq\"");
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        QVERIFY(Wallpaper::storageFolder().startsWith(home));
    }

    void init()
    {
        m_drives = new TwoDrives;
        for (const QString &name : {QStringLiteral("red.jpg"), awkwardName})
            m_drives->dir.makeFile(QStringLiteral("A/") + name, m_jpeg);
        m_drives->dir.makeFile(QStringLiteral("A/blue.bmp"), bitmapOf(solid(Qt::blue)));
        m_form = std::make_unique<TForm2>(m_drives->table);
        m_form->repert_list->setDirectory(m_drives->a);
        m_form->repert_list2->setDirectory(m_drives->a);
        QDir(Wallpaper::storageFolder()).removeRecursively();
    }

    void cleanup()
    {
        m_form.reset();
        delete m_drives;
        m_drives = nullptr;
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    // LXDE: pcmanfm's desktop on a private X server, told by a second pcmanfm; its desktop
    // configuration read back.
    void lxde()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pcmanfm")).isEmpty())
            QSKIP("pcmanfm is not installed");
        PrivateDisplay display;
        QVERIFY(display.ok());
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        DesktopProcess desktop(QStringLiteral("pcmanfm"),
            {QStringLiteral("--desktop"), QStringLiteral("--profile"), QStringLiteral("LXDE")});
        QVERIFY(desktop.running());
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(runtime).entryList({QStringLiteral("pcmanfm-socket*")}, QDir::System).isEmpty(), 20000);
        qputenv("XDG_CURRENT_DESKTOP", "LXDE");
        // The desktop writes its configuration once it is up; only then does it take requests.
        const QString config
            = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/pcmanfm/LXDE/desktop-items-0.conf");
        // Up means taking requests: the desktop's own tool is asked until the desktop holds a picture.
        const QString primer = m_drives->onA(QStringLiteral("red.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("pcmanfm"),
                {QStringLiteral("--set-wallpaper=") + primer, QStringLiteral("--wallpaper-mode=crop")})
                    .isEmpty()
                && (QTest::qWait(300), // the desktop writes its file a moment after the request
                    keyFileValue(config, QStringLiteral("wallpaper")) == primer),
            20000);
        for (const QString &name : {QStringLiteral("red.jpg"), awkwardName, QString()}) {
            makeWallpaper(1, name);
            const QString copy = onlyCopy();
            QCOMPARE(copy.isEmpty(), name.isEmpty());
            if (name.isEmpty()) {
                QTRY_COMPARE_WITH_TIMEOUT(
                    keyFileValue(config, QStringLiteral("wallpaper_mode")), QStringLiteral("color"), 10000);
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(keyFileValue(config, QStringLiteral("wallpaper")), copy, 10000);
                QCOMPARE(keyFileValue(config, QStringLiteral("wallpaper_mode")), QStringLiteral("crop"));
                QCOMPARE(contents(copy), m_jpeg);
            }
        }
        // A picture after the removal brings the picture back, not just its name.
        makeWallpaper(2, QStringLiteral("red.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(
            keyFileValue(config, QStringLiteral("wallpaper_mode")), QStringLiteral("crop"), 10000);
        QCOMPARE(keyFileValue(config, QStringLiteral("wallpaper")), onlyCopy());
        // Asking the desktop opened nothing on it. A folder window asked of the desktop afterwards
        // comes after whatever those requests made (it answers them in turn), so once it shows, it
        // must be the only window beside the desktop's own.
        const QString later = m_drives->dir.makeDir(QStringLiteral("asked later"));
        QCOMPARE(run(QStringLiteral("pcmanfm"), {later}), QString());
        const QString laterWindow = QStringLiteral("\"asked later\"");
        QTRY_VERIFY_WITH_TIMEOUT(!pcmanfmWindowsBesideTheDesktop().filter(laterWindow).isEmpty(), 20000);
        const QStringList others = pcmanfmWindowsBesideTheDesktop();
        QCOMPARE(others.filter(laterWindow), others);
    }

    // LXQt: pcmanfm-qt's desktop on a private X server and session bus, told by a second
    // pcmanfm-qt; its settings read back.
    void lxqt()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pcmanfm-qt")).isEmpty())
            QSKIP("pcmanfm-qt is not installed");
        PrivateDisplay display;
        QVERIFY(display.ok());
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        DesktopProcess desktop(QStringLiteral("pcmanfm-qt"),
            {QStringLiteral("--desktop"), QStringLiteral("--profile=lxqt")}, environment);
        QVERIFY(desktop.running());
        const QString settings
            = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/pcmanfm-qt/lxqt/settings.conf");
        {
            QDBusConnection connection
                = QDBusConnection::connectToBus(bus.address(), QStringLiteral("lxqt watch"));
            QTRY_VERIFY_WITH_TIMEOUT(
                connection.interface()->isServiceRegistered(QStringLiteral("org.pcmanfm.PCManFM")), 20000);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("lxqt watch"));
        qputenv("XDG_CURRENT_DESKTOP", "LXQt");
        qputenv("QT_QPA_PLATFORM", "xcb");
        const auto shown = [&settings] {
            return QSettings(settings, QSettings::IniFormat)
                .value(QStringLiteral("Desktop/Wallpaper"))
                .toString();
        };
        const QString primer = m_drives->onA(QStringLiteral("red.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper=") + primer}).isEmpty()
                && (QTest::qWait(300), // the desktop writes its file a moment after the request
                    shown() == primer),
            20000);
        for (const QString &name : {QStringLiteral("red.jpg"), awkwardName, QString()}) {
            makeWallpaper(1, name);
            const QString copy = onlyCopy();
            QCOMPARE(copy.isEmpty(), name.isEmpty());
            // Removed, the desktop shows the plain black picture.
            const QString expected = name.isEmpty() ? Wallpaper::blankPicture() : copy;
            QTRY_COMPARE_WITH_TIMEOUT(shown(), expected, 10000);
            if (name.isEmpty())
                QCOMPARE(QImage(expected, "png").pixelColor(5, 5), QColor(Qt::black));
            else
                QCOMPARE(contents(copy), m_jpeg);
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    void pcmanfmDesktopNotRunning_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("fileManagerRunning");
        QTest::newRow("LXDE, a socket left by an ended desktop")
            << QByteArray("LXDE") << QStringLiteral("no pcmanfm desktop is running") << false;
        QTest::newRow("LXDE, a pcmanfm that is no desktop")
            << QByteArray("LXDE") << QStringLiteral("no pcmanfm desktop is running") << true;
        QTest::newRow("LXQt") << QByteArray("LXQt") << QStringLiteral("no pcmanfm-qt desktop is running")
                              << false;
    }

    // Without the desktop's own program running, its tool would become that program itself and
    // never end: the wallpaper is refused at once, its copy removed, and no tool is left running.
    void pcmanfmDesktopNotRunning()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(QString, reason);
        QFETCH(bool, fileManagerRunning);
        PrivateDisplay display;
        QVERIFY(display.ok());
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        const QString stale = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pcmanfm-socket--99");
        {
            const QByteArray name = QFile::encodeName(stale);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
            ::close(fd);
        }
        const auto removeStale = qScopeGuard([&] { QFile::remove(stale); });
        // A file manager of the same program, with no desktop: it would show an error instead.
        std::unique_ptr<DesktopProcess> fileManager;
        if (fileManagerRunning)
            fileManager = std::make_unique<DesktopProcess>(
                QStringLiteral("pcmanfm"), QStringList {QStringLiteral("--no-desktop")});
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("wallpaper not set: ") + QRegularExpression::escape(reason) + '$'));
        QElapsedTimer waited;
        waited.start();
        makeWallpaper(1, QStringLiteral("red.jpg"));
        // The logged reason is the readiness check's own, not a tool's: no tool ran. The check
        // looks at the user's processes or asks the session bus once, which takes milliseconds;
        // the bound leaves room for a loaded machine, never for a tool started and stopped.
        QVERIFY2(waited.elapsed() < 2000, "the window waited for the tool");
        QCOMPARE(storedCopies(), QStringList {});
    }

    // sway: a real sway on its headless back end (run as nobody when this runs as root: sway
    // refuses root), the picture's path read back from the swaybg it starts.
    void sway()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("swaybg")).isEmpty())
            QSKIP("sway or swaybg is not installed");
        HeadlessSway sway(QStringLiteral("output * bg #112233 solid_color"));
        QVERIFY2(sway.ready(), qPrintable(sway.failure()));
        // The copies are read by sway's user.
        QVERIFY(QDir().mkpath(Wallpaper::storageFolder()));
        HeadlessSway::handOver(Wallpaper::storageFolder());
        QTRY_COMPARE_WITH_TIMEOUT(
            swaybgArguments(sway.runtimeFolder()).value(3), QStringLiteral("#112233"), 20000);
        const QByteArray savedSocket = qgetenv("SWAYSOCK");
        qputenv("SWAYSOCK", QFile::encodeName(sway.ipcSocket()));
        qputenv("XDG_CURRENT_DESKTOP", "sway");
        for (const QString &name : {QStringLiteral("red.jpg"), awkwardName, QString()}) {
            makeWallpaper(1, name);
            const QString copy = onlyCopy();
            QCOMPARE(copy.isEmpty(), name.isEmpty());
            const QStringList expected = name.isEmpty() ? QStringList {"-o", "*", "-c", "#000000"}
                                                        : QStringList {"-o", "*", "-i", copy, "-m", "fill"};
            QTRY_COMPARE_WITH_TIMEOUT(swaybgArguments(sway.runtimeFolder()), expected, 10000);
        }
        qputenv("SWAYSOCK", savedSocket);
    }

    void gsettingsDesktops_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("uri");
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("name");
        const QStringList gnomeKeys {"picture-uri", "picture-uri-dark"};
        const QString gnome = QStringLiteral("org.gnome.desktop.background");
        const QString cinnamon = QStringLiteral("org.cinnamon.desktop.background");
        const QString mate = QStringLiteral("org.mate.background");
        for (const QString &name :
            {QStringLiteral("red.jpg"), awkwardName, QStringLiteral("blue.bmp"), QString()}) {
            const QString shown = name.isEmpty() ? QStringLiteral("no file") : name;
            QTest::addRow("GNOME, %s", qPrintable(shown))
                << "GNOME" << gnome << gnomeKeys << true << 1 << name;
            QTest::addRow("ubuntu:GNOME, %s", qPrintable(shown))
                << "ubuntu:GNOME" << gnome << gnomeKeys << true << 2 << name;
            QTest::addRow("Cinnamon, %s", qPrintable(shown))
                << "X-Cinnamon" << cinnamon << QStringList {"picture-uri"} << true << 1 << name;
            QTest::addRow("MATE, %s", qPrintable(shown))
                << "MATE" << mate << QStringList {"picture-filename"} << false << 2 << name;
        }
    }

    void gsettingsDesktops()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, schema);
        QFETCH(QStringList, keys);
        QFETCH(bool, uri);
        QFETCH(int, pane);
        QFETCH(QString, name);
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        // Something else was shown before.
        makeWallpaper(pane, QStringLiteral("red.jpg"));
        makeWallpaper(pane, name);
        const QString copy = onlyCopy();
        QCOMPARE(copy.isEmpty(), name.isEmpty());
        QCOMPARE(storedCopies().size(), name.isEmpty() ? 0 : 1);
        for (const QString &key : keys) {
            const QString stored
                = WallpaperText::parseGVariantString(run(QStringLiteral("gsettings"), {"get", schema, key}));
            QCOMPARE(uri && !stored.isEmpty() ? QUrl(stored).toLocalFile() : stored, copy);
        }
        if (name.isEmpty())
            return;
        if (name.endsWith(QLatin1String(".bmp"))) {
            // A bitmap is kept as PNG, which every desktop shows.
            QVERIFY(copy.endsWith(QLatin1String(".png")));
            QCOMPARE(QImage(copy, "png").pixelColor(10, 10), QColor(Qt::blue));
        } else {
            QCOMPARE(contents(copy), m_jpeg);
        }
        // Moving the original away does not blank the desktop.
        QVERIFY(QFile::remove(m_drives->onA(name)));
        QVERIFY(QFileInfo::exists(copy));
    }

    void missingSchemaIsLoggedOnly()
    {
        qputenv("XDG_CURRENT_DESKTOP", "MATE");
        // No schema anywhere: gsettings looks in the data folders' glib-2.0/schemas.
        TestDir empty;
        const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MATE wallpaper not set: ")));
        makeWallpaper(1, QStringLiteral("red.jpg"));
        qputenv("XDG_DATA_DIRS", savedDataDirs);
        QCOMPARE(storedCopies(), QStringList {});
    }

    void damagedPictureIsLoggedOnly()
    {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        m_drives->dir.makeFile(QStringLiteral("A/bad.bmp"), "no bitmap");
        makeWallpaper(1, QStringLiteral("red.jpg"));
        const QString before = onlyCopy();
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("bad\\.bmp: Image bitmap incorrecte$")));
        makeWallpaper(1, QStringLiteral("bad.bmp"));
        // What was shown stays shown.
        QCOMPARE(onlyCopy(), before);
        QCOMPARE(QUrl(WallpaperText::parseGVariantString(run(QStringLiteral("gsettings"),
                          {"get", "org.gnome.desktop.background", "picture-uri"})))
                     .toLocalFile(),
            before);
    }

    // "Annuler" while a large bitmap is read or encoded: no copy is left, and the desktop keeps
    // showing what it showed.
    void cancelledLeavesNoCopy()
    {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        makeWallpaper(1, QStringLiteral("red.jpg"));
        const QString before = onlyCopy();
        m_drives->dir.makeFile(QStringLiteral("A/large.bmp"), bitmapOf(TestDir::pattern(4000, 3000)));
        m_form->filtre_rep->update();
        FileLists::select(*m_form->filtre_rep, {QStringLiteral("large.bmp")}, QStringLiteral("large.bmp"));
        m_form->jobs().setShowDelayMs(0);
        ProgressCancel cancel;
        m_form->Makewallpaper1Click();
        QVERIFY(JobWait::ended(*m_form));
        QVERIFY(cancel.pressed);
        QCOMPARE(onlyCopy(), before);
        QCOMPARE(QUrl(WallpaperText::parseGVariantString(run(QStringLiteral("gsettings"),
                          {"get", "org.gnome.desktop.background", "picture-uri"})))
                     .toLocalFile(),
            before);
    }

    // While another job runs, the command is refused with the clear answer and the panes still
    // browse.
    void refusedWhileAnotherJobRuns_data()
    {
        QTest::addColumn<int>("pane");
        QTest::newRow("pane 1") << 1;
        QTest::newRow("pane 2") << 2;
    }
    void refusedWhileAnotherJobRuns()
    {
        QFETCH(int, pane);
        m_drives->dir.makeFile(QStringLiteral("B/other.jpg"), m_jpeg);
        QSemaphore release;
        m_form->jobs().start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
        QString refusal;
        try {
            pane == 1 ? m_form->Makewallpaper1Click() : m_form->MakeWallpaper2Click();
        } catch (const Exception &error) {
            refusal = error.message();
        }
        m_form->repert_list->setDirectory(m_drives->b);
        const QStringList browsed = FileLists::items(*m_form->filtre_rep);
        release.release();
        QVERIFY(JobWait::ended(*m_form));
        QVERIFY2(refusal.startsWith(QStringLiteral("Une autre opération est en cours")), qPrintable(refusal));
        QCOMPARE(browsed, QStringList {QStringLiteral("other.jpg")});
        QCOMPARE(storedCopies(), QStringList {});
    }

    void gvariantStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "file:///a/b.jpg";
        QTest::newRow("quotes") << "/a/'b' \"c\".jpg";
        QTest::newRow("backslash") << "/a\\b";
        QTest::newRow("empty") << "";
    }

    void gvariantStrings()
    {
        QFETCH(QString, text);
        QCOMPARE(WallpaperText::parseGVariantString(WallpaperText::gvariantString(text)), text);
    }

    void xfce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a picture") << "red.jpg";
        QTest::newRow("an awkward name") << awkwardName;
        QTest::newRow("no file") << "";
    }

    void xfce()
    {
        QFETCH(QString, name);
        if (!QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).size())
            QSKIP("xfconf is not installed");
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        const QString channel = QStringLiteral("xfce4-desktop");
        const QStringList properties {"/backdrop/screen0/monitor0/workspace0/last-image",
            "/backdrop/screen0/monitorVirtual-1/workspace1/last-image"};
        for (const QString &property : properties)
            QCOMPARE(run(QStringLiteral("xfconf-query"),
                         {"-c", channel, "-p", property, "-n", "-t", "string", "-s", "/old/picture.png"}),
                QString());
        makeWallpaper(1, name);
        const QString copy = onlyCopy();
        QCOMPARE(copy.isEmpty(), name.isEmpty());
        for (const QString &property : properties)
            QCOMPARE(run(QStringLiteral("xfconf-query"), {"-c", channel, "-p", property}), copy);
        if (!name.isEmpty())
            QCOMPARE(contents(copy), m_jpeg);
    }

    void plasma_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a picture") << "red.jpg";
        QTest::newRow("an awkward name") << awkwardName;
        QTest::newRow("no file") << "";
    }

    void plasma()
    {
        QFETCH(QString, name);
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QThread shellThread;
        PlasmaShellStandIn shell;
        shell.moveToThread(&shellThread);
        shellThread.start();
        {
            QDBusConnection connection
                = QDBusConnection::connectToBus(bus.address(), QStringLiteral("plasma stand-in"));
            QVERIFY(connection.isConnected());
            QVERIFY(connection.registerObject(
                QStringLiteral("/PlasmaShell"), &shell, QDBusConnection::ExportScriptableSlots));
            QVERIFY(connection.registerService(QStringLiteral("org.kde.plasmashell")));
            qputenv("XDG_CURRENT_DESKTOP", "KDE");
            // The program's own connection to the session bus, made on first use, goes to this bus.
            makeWallpaper(2, name);
            connection.unregisterObject(QStringLiteral("/PlasmaShell"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("plasma stand-in"));
        shellThread.quit();
        shellThread.wait();

        const QString copy = onlyCopy();
        QCOMPARE(copy.isEmpty(), name.isEmpty());
        QCOMPARE(shell.scripts().size(), 1);
        // Both desktops of the shell took the image plug-in and the copy's URI.
        const QJsonArray configs = QJsonDocument::fromJson(shell.configs().toUtf8()).array();
        QCOMPARE(configs.size(), 2);
        const QString uri
            = name.isEmpty() ? QString() : QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded);
        for (const QJsonValue &config : configs) {
            QCOMPARE(config[QLatin1String("plugin")].toString(), QStringLiteral("org.kde.image"));
            QCOMPARE(config[QLatin1String("Wallpaper/org.kde.image/General/Image")].toString(), uri);
        }
        if (!name.isEmpty())
            QCOMPARE(QUrl(uri).toLocalFile(), copy);
    }

    void plainX11()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwallpaper")).isEmpty())
            QSKIP("Xvfb or xwallpaper is not installed");
        QProcess server;
        server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted());
        QVERIFY(server.waitForReadyRead(20000));
        const QByteArray display = ":" + server.readLine().trimmed();
        const QByteArray savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        qunsetenv("XDG_CURRENT_DESKTOP");
        for (const QString &name : {QStringLiteral("blue.bmp"), awkwardName, QString()}) {
            makeWallpaper(1, name);
            const QColor expected = name.isEmpty()     ? QColor(Qt::black)
                : name.endsWith(QLatin1String(".bmp")) ? QColor(Qt::blue)
                                                       : QColor(Qt::red);
            const QColor seen = RootWindow::pixel(display, 160, 120);
            // JPEG keeps red within a step or two.
            QVERIFY2(qAbs(seen.red() - expected.red()) < 8 && qAbs(seen.green() - expected.green()) < 8
                    && qAbs(seen.blue() - expected.blue()) < 8,
                qPrintable(name + QStringLiteral(": ") + seen.name()));
        }
        qputenv("DISPLAY", savedDisplay);
        server.terminate();
        server.waitForFinished(5000);
    }

    // A photo taken turned (EXIF orientation 6) stands upright on the root window: xwallpaper
    // shows the pixels as they are stored and ignores the tag.
    void turnedPhotoStandsUprightOnPlainX11()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwallpaper")).isEmpty())
            QSKIP("Xvfb or xwallpaper is not installed");
        m_drives->dir.makeFile(QStringLiteral("A/turned.jpg"), TaggedPhoto::photo(QSize(64, 48), 6));
        m_form->filtre_rep->update();
        QTRY_VERIFY(FileLists::items(*m_form->filtre_rep).contains(QStringLiteral("turned.jpg")));
        // Kept as it is when its last client goes, so that the root is read more than once.
        QProcess server;
        server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QVERIFY(server.waitForStarted());
        QVERIFY(server.waitForReadyRead(20000));
        const QByteArray display = ":" + server.readLine().trimmed();
        const QByteArray savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        qunsetenv("XDG_CURRENT_DESKTOP");
        makeWallpaper(1, QStringLiteral("turned.jpg"));
        // Zoomed to cover the screen, the upright photo (48 x 64) loses some of its top and bottom
        // rows only: each quarter of the screen shows the photo's quarter there.
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(6);
        const QList<QPair<QPoint, QColor>> expected {{{80, 60}, corners.topLeft},
            {{240, 60}, corners.topRight}, {{80, 180}, corners.bottomLeft},
            {{240, 180}, corners.bottomRight}};
        QStringList wrong;
        for (const auto &[at, colour] : expected) {
            const QColor seen = RootWindow::pixel(display, at.x(), at.y());
            if (qAbs(seen.red() - colour.red()) >= 24 || qAbs(seen.green() - colour.green()) >= 24
                || qAbs(seen.blue() - colour.blue()) >= 24)
                wrong << QStringLiteral("%1,%2: %3 for %4")
                             .arg(at.x())
                             .arg(at.y())
                             .arg(seen.name(), colour.name());
        }
        qputenv("DISPLAY", savedDisplay);
        server.terminate();
        server.waitForFinished(5000);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void choiceOfStrategy_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("sway");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("GNOME") << "GNOME" << true << false << "GNOME";
        QTest::newRow("kin first") << "Budgie:GNOME" << true << false << "GNOME";
        QTest::newRow("Cinnamon") << "X-Cinnamon" << true << false << "Cinnamon";
        QTest::newRow("MATE") << "MATE" << true << false << "MATE";
        QTest::newRow("KDE") << "KDE" << true << false << "KDE Plasma";
        QTest::newRow("XFCE") << "XFCE" << true << false << "XFCE";
        QTest::newRow("LXQt") << "LXQt" << true << false << "LXQt";
        QTest::newRow("LXDE") << "LXDE" << true << false << "LXDE";
        QTest::newRow("sway by name") << "sway" << false << false << "sway";
        QTest::newRow("sway by its socket") << "" << false << true << "sway";
        QTest::newRow("unknown on X11") << "Openbox" << true << false << "X11";
        QTest::newRow("nothing") << "" << false << false << "";
    }

    void choiceOfStrategy()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, display);
        QFETCH(bool, sway);
        QFETCH(QString, chosen);
        const auto strategy = WallpaperStrategy::forDesktop(desktop, display, sway);
        QCOMPARE(strategy ? strategy->name() : QString(), chosen);
    }
};

BRINDLEWICK_TEST_MAIN(TestWallpaper)
#include "tst_wallpaper.moc"
