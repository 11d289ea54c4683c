#pragma once

// A real sway on its headless back end, for the suites that need a Wayland compositor: no
// screen, no input devices, the pixman renderer, and a runtime folder of its own that holds
// its Wayland and IPC sockets. sway refuses to run as root, so when the suite is root (as
// in CI) sway runs as nobody, and so must every client of it: a Wayland socket serves
// clients of its own user. Ended when the object goes.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class HeadlessSway {
public:
    // `configuration` holds sway configuration lines; XWayland is never started, so
    // every client of the session is a native Wayland client.
    explicit HeadlessSway(const QString &configuration = {});
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway &) = delete;
    HeadlessSway &operator=(const HeadlessSway &) = delete;

    // True once sway answers on its IPC socket and its Wayland socket exists.
    bool ready() const { return m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }

    // The session's XDG_RUNTIME_DIR and the paths named in WAYLAND_DISPLAY and SWAYSOCK.
    QString runtimeFolder() const { return m_runtime.path(); }
    const QString &waylandDisplay() const { return m_display; }
    const QString &ipcSocket() const { return m_ipcSocket; }

    // What a client of this session is started with: PATH, HOME as `home`, the runtime
    // folder, WAYLAND_DISPLAY, SWAYSOCK, Qt's Wayland platform and this process's sanitizer settings.
    QProcessEnvironment clientEnvironment(const QString &home) const;
    // Makes `client` run as the session's user: nobody when this process is root.
    static void startAsSessionUser(QProcess &client);
    // Gives `path`, and all it holds, to the session's user, and lets that user reach it
    // through the folders above it that lie in the temporary folder.
    static void handOver(const QString &path);

    // swaymsg with `arguments`: its output, or an empty array when it failed.
    QByteArray message(const QStringList &arguments) const;
    // The windows in sway's tree, tiled or floating, whose app_id is `appId`.
    QList<QJsonObject> windows(const QString &appId) const;

private:
    bool start(const QString &configuration);
    bool waitForSockets();

    QTemporaryDir m_runtime;
    QProcess m_sway;
    QString m_display;
    QString m_ipcSocket;
    QString m_failure;
};
