#include "platform/desktop/WallpaperStrategy.h"

#include "platform/desktop/DesktopTool.h"
#include "platform/desktop/Wallpaper.h"
#include "platform/jobs/JobProgress.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <functional>

namespace WallpaperText {

QString gvariantString(const QString &text)
{
    QString literal = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            literal += QLatin1Char('\\');
        literal += c;
    }
    return literal + QLatin1Char('\'');
}

QString parseGVariantString(const QString &literal)
{
    const QString text = literal.trimmed();
    if (text.size() < 2 || (text.front() != QLatin1Char('\'') && text.front() != QLatin1Char('"'))
        || text.back() != text.front())
        return {};
    QString value = QStringLiteral("");
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size() - 1) {
            c = text.at(++i);
            if (c == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (c == QLatin1Char('t'))
                c = QLatin1Char('\t');
            else if (c == QLatin1Char('r'))
                c = QLatin1Char('\r');
            else if (c == QLatin1Char('u') && i + 4 < text.size() - 1) {
                c = QChar(text.mid(i + 1, 4).toUShort(nullptr, 16));
                i += 4;
            }
        }
        value += c;
    }
    return value;
}

QString plasmaScript(const QString &uri)
{
    // The URI enters the script only as JSON, never as script text.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray {uri}).toJson(QJsonDocument::Compact));
    return QStringLiteral("var uri = %1[0];\n"
                          "var shown = [];\n"
                          "var all = desktops();\n"
                          "for (var i = 0; i < all.length; i++) {\n"
                          "    var d = all[i];\n"
                          "    d.wallpaperPlugin = \"org.kde.image\";\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                          "    d.writeConfig(\"Image\", uri);\n"
                          "    shown.push(d.readConfig(\"Image\"));\n"
                          "}\n"
                          "print(JSON.stringify(shown));\n")
        .arg(quoted);
}

} // namespace WallpaperText

namespace {

QString uriOf(const QString &file)
{
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

// GNOME and its kin, Cinnamon and MATE: keys of one schema, set and read back through gsettings.
class GSettingsWallpaper : public WallpaperStrategy {
public:
    GSettingsWallpaper(QString name, QString schema, QStringList keys, bool asUri)
        : m_name(std::move(name))
        , m_schema(std::move(schema))
        , m_keys(std::move(keys))
        , m_asUri(asUri)
    { }
    QString name() const override { return m_name; }

    QString apply(const QString &file) override
    {
        const QString gsettings = QStringLiteral("gsettings");
        const DesktopTool::Result listed = runTool(gsettings, {QStringLiteral("list-keys"), m_schema});
        if (!listed.ok())
            return listed.describe(gsettings);
        const QStringList present = QString::fromUtf8(listed.output).split(QLatin1Char('\n'));
        const QString value = m_asUri ? uriOf(file) : file;
        int written = 0;
        for (const QString &key : m_keys) {
            // Older versions lack the dark variant.
            if (!present.contains(key))
                continue;
            const DesktopTool::Result set = runTool(
                gsettings, {QStringLiteral("set"), m_schema, key, WallpaperText::gvariantString(value)});
            if (!set.ok())
                return set.describe(gsettings);
            const DesktopTool::Result got = runTool(gsettings, {QStringLiteral("get"), m_schema, key});
            if (!got.ok())
                return got.describe(gsettings);
            const QString stored = WallpaperText::parseGVariantString(QString::fromUtf8(got.output));
            if (stored != value)
                return QStringLiteral("%1 %2 holds %3 instead of %4")
                    .arg(m_schema, key, QString::fromUtf8(got.output.trimmed()), value);
            ++written;
        }
        return written > 0
            ? QString()
            : QStringLiteral("%1 has none of the keys %2").arg(m_schema, m_keys.join(QLatin1Char(' ')));
    }

private:
    QString m_name;
    QString m_schema;
    QStringList m_keys;
    bool m_asUri;
};

// A connection of its own to the session bus named in the environment now, closed again after the
// call: the shared connection would stay with the bus of the first call.
QDBusMessage callOnSessionBus(const QDBusMessage &call)
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 15000);
    const QString name = QStringLiteral("brindlewick wallpaper");
    QDBusMessage reply;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        reply = bus.isConnected() ? bus.call(call, QDBus::Block, 15000)
                                  : QDBusMessage::createError(bus.lastError());
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

// KDE Plasma: a script for the shell over D-Bus, which prints what each desktop now holds.
class PlasmaWallpaper : public WallpaperStrategy {
public:
    QString name() const override { return QStringLiteral("KDE Plasma"); }

    QString apply(const QString &file) override
    {
        const QString uri = uriOf(file);
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"),
            QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell"),
            QStringLiteral("evaluateScript"));
        call << WallpaperText::plasmaScript(uri);
        const QDBusMessage reply = callOnSessionBus(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("the Plasma shell refused the script: ") + reply.errorMessage();
        const QString printed = reply.arguments().value(0).toString().trimmed();
        const QJsonArray shown = QJsonDocument::fromJson(printed.toUtf8()).array();
        if (shown.isEmpty())
            return QStringLiteral("the Plasma shell shows no desktop: ") + printed;
        for (const auto &value : shown)
            if (value.toString() != uri)
                return QStringLiteral("a Plasma desktop holds %1 instead of %2").arg(value.toString(), uri);
        return {};
    }
};

// XFCE: every ".../last-image" property of the desktop channel, through xfconf-query.
class XfceWallpaper : public WallpaperStrategy {
public:
    QString name() const override { return QStringLiteral("XFCE"); }

    QString apply(const QString &file) override
    {
        const QString tool = QStringLiteral("xfconf-query");
        const QString channel = QStringLiteral("xfce4-desktop");
        const DesktopTool::Result listed
            = runTool(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
        QStringList properties;
        if (listed.ok())
            for (const QString &line : QString::fromUtf8(listed.output).split(QLatin1Char('\n')))
                if (line.endsWith(QLatin1String("/last-image")))
                    properties << line;
        // A desktop that never showed a picture has no property yet: the first monitor's gets one.
        const bool create = properties.isEmpty();
        if (create)
            properties << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
        for (const QString &property : std::as_const(properties)) {
            QStringList arguments {QStringLiteral("-c"), channel, QStringLiteral("-p"), property};
            if (create)
                arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("string");
            const DesktopTool::Result set = runTool(tool, arguments << QStringLiteral("-s") << file);
            if (!set.ok())
                return set.describe(tool);
            const DesktopTool::Result got
                = runTool(tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), property});
            QString stored = QString::fromUtf8(got.output);
            if (stored.endsWith(QLatin1Char('\n')))
                stored.chop(1);
            if (!got.ok() || stored != file)
                return QStringLiteral("%1 holds %2 instead of %3").arg(property, stored, file);
        }
        return {};
    }
};

// Desktops whose tools say nothing that could be read back: their exit status is all there is.
class ToolWallpaper : public WallpaperStrategy {
public:
    using Arguments = std::function<QStringList(const QString &file)>;
    // Why the tool cannot be asked now; empty when it can.
    using Readiness = std::function<QString()>;
    ToolWallpaper(QString name, QString program, Arguments show, QString clearProgram, Arguments clear,
        Readiness readiness = {})
        : m_name(std::move(name))
        , m_program(std::move(program))
        , m_show(std::move(show))
        , m_clearProgram(std::move(clearProgram))
        , m_clear(std::move(clear))
        , m_readiness(std::move(readiness))
    { }
    QString name() const override { return m_name; }

    QString apply(const QString &file) override
    {
        if (m_readiness) {
            const QString notReady = m_readiness();
            if (!notReady.isEmpty())
                return notReady;
        }
        const QString &program = file.isEmpty() ? m_clearProgram : m_program;
        const DesktopTool::Result result = runTool(program, file.isEmpty() ? m_clear(file) : m_show(file));
        return result.ok() ? QString() : result.describe(program);
    }

private:
    QString m_name;
    QString m_program;
    Arguments m_show;
    QString m_clearProgram;
    Arguments m_clear;
    Readiness m_readiness;
};

// pcmanfm and pcmanfm-qt hand a request to the desktop instance that runs; with none running,
// the tool becomes one itself and never ends, and the window would wait out its timeout.
// pcmanfm's instance is only looked for: a connection to its socket is taken as a request
// (an empty one opens a file manager window).
QString pcmanfmDesktopRunning()
{
    if (DesktopTool::runsWith(QStringLiteral("pcmanfm"), QStringLiteral("--desktop")))
        return {};
    return QStringLiteral("no pcmanfm desktop is running");
}

QString pcmanfmQtDesktopRunning()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.pcmanfm.PCManFM");
    const QDBusMessage reply = callOnSessionBus(call);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
        return {};
    return QStringLiteral("no pcmanfm-qt desktop is running");
}

// sway splits its command line at blanks, drops quotes, then expands the picture's path as a shell
// word (wordexp: quotes, "$", "~" and blanks all mean something there). Every ASCII character
// that could mean anything to either step goes in with a backslash, which both leave as the
// character itself.
QString swayPath(const QString &path)
{
    QString escaped;
    for (const QChar c : path) {
        const bool plain = c.unicode() > 0x7f || c.isLetterOrNumber() || c == QLatin1Char('/')
            || c == QLatin1Char('.') || c == QLatin1Char('_');
        if (!plain)
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// LXDE's pcmanfm: the picture in "crop" mode (covering the screen, as the other desktops show it),
// since a wallpaper removed before left the desktop in its plain-colour mode.
std::unique_ptr<WallpaperStrategy> lxde()
{
    const QString program = QStringLiteral("pcmanfm");
    return std::make_unique<ToolWallpaper>(
        QStringLiteral("LXDE"), program,
        [](const QString &file) {
            return QStringList {
                QStringLiteral("--set-wallpaper=") + file, QStringLiteral("--wallpaper-mode=crop")};
        },
        program, [](const QString &) { return QStringList {QStringLiteral("--wallpaper-mode=color")}; },
        pcmanfmDesktopRunning);
}

// LXQt's pcmanfm-qt takes no change of mode from the command line (Debian 12's keeps the mode it
// has), so the wallpaper is removed by showing a plain black picture kept beside the copies.
std::unique_ptr<WallpaperStrategy> lxqt()
{
    const QString program = QStringLiteral("pcmanfm-qt");
    return std::make_unique<ToolWallpaper>(
        QStringLiteral("LXQt"), program,
        [](const QString &file) { return QStringList {QStringLiteral("--set-wallpaper=") + file}; }, program,
        [](const QString &) {
            return QStringList {QStringLiteral("--set-wallpaper=") + Wallpaper::blankPicture()};
        },
        pcmanfmQtDesktopRunning);
}

std::unique_ptr<WallpaperStrategy> plainX11()
{
    // xwallpaper where it is installed (it also publishes the root pixmap for terminals that show
    // it through), else feh; the root goes black when cleared.
    const bool xwallpaper = DesktopTool::exists(QStringLiteral("xwallpaper"));
    return std::make_unique<ToolWallpaper>(
        QStringLiteral("X11"), xwallpaper ? QStringLiteral("xwallpaper") : QStringLiteral("feh"),
        [xwallpaper](const QString &file) {
            return xwallpaper ? QStringList {QStringLiteral("--zoom"), file}
                              : QStringList {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), file};
        },
        QStringLiteral("xsetroot"),
        [](const QString &) {
            return QStringList {QStringLiteral("-solid"), QStringLiteral("black")};
        });
}

std::unique_ptr<WallpaperStrategy> sway()
{
    return std::make_unique<ToolWallpaper>(
        QStringLiteral("sway"), QStringLiteral("swaymsg"),
        [](const QString &file) {
            return QStringList {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                swayPath(file), QStringLiteral("fill")};
        },
        QStringLiteral("swaymsg"),
        [](const QString &) {
            return QStringList {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                QStringLiteral("#000000"), QStringLiteral("solid_color")};
        });
}

std::unique_ptr<WallpaperStrategy> byName(const QString &desktop)
{
    const QString name = desktop.trimmed().toUpper();
    static const QStringList gnomeKin {QStringLiteral("GNOME"), QStringLiteral("GNOME-CLASSIC"),
        QStringLiteral("GNOME-FLASHBACK"), QStringLiteral("UNITY"), QStringLiteral("UBUNTU"),
        QStringLiteral("BUDGIE"), QStringLiteral("PANTHEON"), QStringLiteral("POP")};
    const QString background = QStringLiteral("picture-uri");
    if (gnomeKin.contains(name))
        return std::make_unique<GSettingsWallpaper>(QStringLiteral("GNOME"),
            QStringLiteral("org.gnome.desktop.background"),
            QStringList {background, QStringLiteral("picture-uri-dark")}, true);
    if (name == QLatin1String("X-CINNAMON") || name == QLatin1String("CINNAMON"))
        return std::make_unique<GSettingsWallpaper>(QStringLiteral("Cinnamon"),
            QStringLiteral("org.cinnamon.desktop.background"), QStringList {background}, true);
    if (name == QLatin1String("MATE"))
        return std::make_unique<GSettingsWallpaper>(QStringLiteral("MATE"),
            QStringLiteral("org.mate.background"), QStringList {QStringLiteral("picture-filename")}, false);
    if (name == QLatin1String("KDE"))
        return std::make_unique<PlasmaWallpaper>();
    if (name == QLatin1String("XFCE"))
        return std::make_unique<XfceWallpaper>();
    if (name == QLatin1String("LXQT"))
        return lxqt();
    if (name == QLatin1String("LXDE"))
        return lxde();
    if (name == QLatin1String("SWAY"))
        return sway();
    return nullptr;
}

} // namespace

DesktopTool::Result WallpaperStrategy::runTool(const QString &program, const QStringList &arguments) const
{
    if (m_progress)
        m_progress->stopIfCancelled();
    return DesktopTool::run(program, arguments);
}

std::unique_ptr<WallpaperStrategy> WallpaperStrategy::forDesktop(
    const QString &currentDesktop, bool hasX11Display, bool hasSwaySocket)
{
    for (const QString &desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (auto strategy = byName(desktop))
            return strategy;
    if (hasSwaySocket)
        return sway();
    if (hasX11Display)
        return plainX11();
    return nullptr;
}
