#pragma once

// One listing of a folder run beside the window: a worker scans it and keeps the names it
// accepts as they arrive; the window's thread may wait a moment for the end, look at what has
// arrived so far, and tell a volume that is slow (the scan goes on) from one that stopped
// answering (no entry for a while).

#include "platform/sysutils/BackgroundReads.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <vector>

class FolderScan;

class FolderRead {
public:
    // Decides on the worker whether an entry is kept, and with which mark (a small number the
    // caller gives meaning to): -1 leaves it out. It may ask the scan for attributes.
    using Filter = std::function<int(const FolderScan &)>;

    FolderRead(QString folder, Filter filter, quint64 generation);

    const QString &folder() const { return m_folder; }
    quint64 generation() const { return m_generation; }

    // The scan, on a worker; ends with the outcome finished, whatever happens. `whenRead` runs
    // on the worker once the whole folder has been read, before the outcome is finished: the
    // place for the caller's own work on the names (a sort) that the window need not do.
    void run(const std::function<void()> &whenRead = {});
    // Asks a scan still running to end at its next entry; its names are then of no use.
    void cancel() { m_cancelled = true; }

    const ReadOutcome &outcome() const { return m_outcome; }
    // The failure of a finished scan, null when it read the whole folder.
    std::exception_ptr error() const { return m_error; }

    // How many names have arrived, and each of them with its mark from `from` on (under the
    // read's lock).
    qsizetype arrived() const;
    void forEachArrived(qsizetype from, const std::function<void(QByteArrayView, int)> &take) const;

    // Whether the volume has given no entry for `ms`, as one that stopped answering does.
    bool silentFor(int ms);

private:
    void keep(QByteArrayView name, int mark);

    const QString m_folder;
    const Filter m_filter;
    const quint64 m_generation;
    ReadOutcome m_outcome;
    std::exception_ptr m_error;
    std::atomic<bool> m_cancelled {false};
    // Entries seen by the worker (kept or not): the sign of a volume that answers.
    std::atomic<quint64> m_entriesSeen {0};

    mutable std::mutex m_mutex;
    QByteArray m_text;
    std::vector<qsizetype> m_ends;
    std::vector<signed char> m_marks;

    // The window's side of silentFor.
    quint64 m_lastSeen = 0;
    QElapsedTimer m_sinceSeen;
};
