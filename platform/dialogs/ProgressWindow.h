#pragma once

// The progress of long work on files, for commands that run on the window's thread:
// nothing shows for work that ends within about half a second; longer work shows a
// small modal window with the file in progress, how many of how many, and the bytes
// of a large file, repainted while the work goes on, with the button "Annuler".
//
// "Annuler" stops the work as an error would, but only between two files: the file in
// progress is finished, the next beginFile() raises the silent abort, and the caller's
// error path runs (nothing after the file is touched, nothing is re-read).
//
//     ProgressWindow progress(ProgressWindow::Copy, names.size(), list.window());
//     for (int i = 0; i < names.size(); ++i) {
//         progress.beginFile(i, names[i]);
//         CopyFileTo(source, destination, progress.bytesReport());
//     }

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class ProgressDialog;

class ProgressWindow {
public:
    enum Action { Copy, Move, Delete, Rename };

    ProgressWindow(Action action, int fileCount, QWidget *parent);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // The file `index` (0 for the first) of the count begins. Raises EAbort when "Annuler"
    // was chosen during an earlier file.
    void beginFile(int index, const QString &name);
    // Bytes of the file in progress: `done` of `total`.
    void bytesDone(qint64 done, qint64 total);
    // A callback for the copy routines that reports to bytesDone().
    std::function<void(qint64, qint64)> bytesReport();
    // Time spent waiting for the user in a box of the command's own does not count as work.
    void restartClock();
    bool cancelled() const { return m_cancelled; }

    // How long work runs before the window shows (tests make it show at once).
    static int showDelayMs();
    static void setShowDelayMs(int delay);

private:
    void keepShown();

    Action m_action;
    int m_fileCount;
    QPointer<QWidget> m_parent;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    QPointer<ProgressDialog> m_dialog;
    QString m_name;
    int m_index = 0;
    qint64 m_bytesDone = -1;
    qint64 m_bytesTotal = -1;
    bool m_cancelled = false;
};
