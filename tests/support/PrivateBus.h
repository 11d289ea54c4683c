#pragma once

// A private D-Bus session bus that lives as long as the object; its address replaces the
// session's, so that desktop tools started meanwhile (xfconf-query and the xfconfd it wakes,
// a Plasma shell) talk to it and never to the user's own desktop.

#include <QByteArray>
#include <QProcess>
#include <QString>

class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    ~PrivateBus()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_saved);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the bus did not start.
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_saved;
};
