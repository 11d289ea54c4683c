// Delete to the Trash: the delete command's work on each file (the Trash's availability, then
// the move with its info) against `gio trash` on the same number of files, in the same run, on
// one disk; and the undo of that delete (each file checked, then put back from the Trash and its
// info removed) against the same `gio trash`. The home and its Trash are the benchmark's own
// folder, never the user's.
//
//   bench_trash [--folder F] [--files N] [--rounds R]
//
// The folder defaults to one under the build tree, since /tmp may be a RAM disk.

#include "fileops/UndoHistory.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

struct Options {
    QString folder = QStringLiteral(BRINDLEWICK_BENCH_FOLDER);
    int files = 1000;
    int rounds = 3;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--folder"))
            options.folder = arguments[i + 1];
        else if (arguments[i] == QStringLiteral("--files"))
            options.files = arguments[i + 1].toInt();
        else if (arguments[i] == QStringLiteral("--rounds"))
            options.rounds = arguments[i + 1].toInt();
    }
    return options;
}

void print(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Picture-sized files: a trash moves names, not bytes, so their size hardly matters.
QStringList makeFiles(const QString &folder, int count)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray contents(64 * 1024, 'x');
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(paths.last()));
    }
    QProcess::execute(QStringLiteral("sync"), {});
    return paths;
}

double withTheCommand(const QStringList &paths)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        if (!Trash::available(path))
            qFatal("no Trash for %s", qPrintable(path));
        Trash::moveToTrash(path);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The delete recorded as the command records it, then its undo, timed alone.
double undoWithTheCommand(const QStringList &paths)
{
    UndoHistory history;
    const auto record = history.begin(UndoHistory::Command::Delete);
    for (const QString &path : paths)
        record->trashed(path, Trash::moveToTrash(path));
    NoProgress unwatched;
    QElapsedTimer timer;
    timer.start();
    history.undoLastHere(unwatched);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    for (const QString &path : paths)
        if (!QFile::exists(path))
            qFatal("%s did not come back", qPrintable(path));
    return seconds;
}

double withGio(const QStringList &paths)
{
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("gio"), QStringList {QStringLiteral("trash")} + paths) != 0)
        qFatal("gio trash failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Options options = parse(arguments);
    const QString root = QDir(options.folder).absolutePath();
    const QString home = root + QStringLiteral("/home");
    QDir().mkpath(home);
    // Before anything asks GIO, which keeps the first home it sees; `gio` inherits them.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    QCoreApplication app(argc, argv);

    double command = 0, gio = 0, undo = 0;
    for (int round = 0; round < options.rounds; ++round) {
        // Alternates which goes first, so that neither always meets a fuller Trash or a busier disk.
        for (int turn = 0; turn < 2; ++turn) {
            const QStringList paths = makeFiles(root + QStringLiteral("/photos"), options.files);
            if ((turn == 0) == (round % 2 == 0))
                command += withTheCommand(paths);
            else
                gio += withGio(paths);
            QDir(home + QStringLiteral("/data/Trash")).removeRecursively();
        }
        undo += undoWithTheCommand(makeFiles(root + QStringLiteral("/photos"), options.files));
        QDir(home + QStringLiteral("/data/Trash")).removeRecursively();
    }
    print(QStringLiteral("%1 files to the Trash: the command %2 s, gio trash %3 s, ratio %4")
              .arg(options.files)
              .arg(command / options.rounds, 0, 'f', 3)
              .arg(gio / options.rounds, 0, 'f', 3)
              .arg(command / gio, 0, 'f', 2));
    print(QStringLiteral("undo of %1 files from the Trash: the command %2 s, gio trash %3 s, ratio %4")
              .arg(options.files)
              .arg(undo / options.rounds, 0, 'f', 3)
              .arg(gio / options.rounds, 0, 'f', 3)
              .arg(undo / gio, 0, 'f', 2));
    QDir(root).removeRecursively();
    return 0;
}
