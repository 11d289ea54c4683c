#pragma once

// A print server of the test's own: cupsd in the foreground with its configuration,
// spool, logs and socket in a temporary folder, and CUPS_SERVER pointing this process
// and its children at that socket, so that the machine's own server and queues are
// neither seen nor touched. It runs as root (its filters then run as lp) and as an
// ordinary user alike. Queues print into files ("FileDevice Yes", file: devices).
//
// Create it before anything in the process asks CUPS: the library keeps the first
// server it was pointed at.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // True once the server answers on its socket.
    bool ready() const { return m_ready; }
    // What went wrong when not ready, or the last command's complaint.
    const QString &failure() const { return m_failure; }

    // A file in the server's folder.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Adds an enabled queue that accepts jobs and writes them, as PDF, into `output`. Its
    // paper is A4 (or US Letter) with unprintable edges of 18 points on the left, 30 on the
    // right, 54 at the top and 36 at the bottom (all different, so that a turned page shows),
    // and it turns a landscape page a quarter counter-clockwise onto the paper. Its filters make the
    // copies a job asks for, as for a printer without copies of its own, so they show in `output`.
    // Its default paper is `defaultPaper` ("A4" or "Letter"), what a job that names none gets.
    bool addQueue(
        const QString &queue, const QString &output, const QString &defaultPaper = QStringLiteral("A4"));
    // Runs a CUPS command (lpadmin, cupsreject, cupsdisable, lpstat...) against this server;
    // false with failure() set when it does not succeed.
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

    // The numbers of the jobs the server has finished with success, from its log.
    QList<int> completedJobs() const;
    // The jobs of `queue` that are not finished yet, as lpstat lists them.
    QStringList pendingJobs(const QString &queue);
    // The server's log, for the failure messages of the tests.
    QString log() const;

private:
    bool writeConfiguration();
    bool waitUntilAnswering();

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_failure;
    bool m_ready = false;
};
