// Copy and move of CopyFileTo and MoveFileTo against the system's cp and mv, in the same run:
// many picture-sized files, then one large file, to a folder of the same disk and to a RAM
// disk (another filesystem, mounted in a private mount namespace of the benchmark's own).
//
//   bench_copy [--folder F] [--files N] [--size MB] [--big MB] [--rounds R] [--pause S]
//              [--only TEXT] [--keep]
//
// The folder defaults to one under the build tree, since /tmp may be a RAM disk. Each row prints
// the time ratio (the program's time over the tool's; at most 1.05 is the goal) of the totals,
// the median of the rounds' own ratios and their spread. --only keeps the rows whose title
// holds TEXT ("same disk", "move 1 file", ...). Rounds alternate which contender goes first, and
// each contender starts after the same pause following the deletion of the previous result:
// these machines hand freed memory back to their host, and whoever starts right after a
// deletion pays for getting it back.

#include "fileops/FmxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    QString folder = QStringLiteral(BRINDLEWICK_BENCH_FOLDER);
    int files = 1000;
    qint64 sizeMb = 5;
    qint64 bigMb = 500;
    int rounds = 5;
    int pauseS = 3;
    QString only;
    bool keep = false;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString &name = arguments[i];
        const QString &value = arguments[i + 1];
        if (name == QStringLiteral("--folder"))
            options.folder = value;
        else if (name == QStringLiteral("--files"))
            options.files = value.toInt();
        else if (name == QStringLiteral("--size"))
            options.sizeMb = value.toLongLong();
        else if (name == QStringLiteral("--big"))
            options.bigMb = value.toLongLong();
        else if (name == QStringLiteral("--rounds"))
            options.rounds = value.toInt();
        else if (name == QStringLiteral("--pause"))
            options.pauseS = value.toInt();
        else if (name == QStringLiteral("--only"))
            options.only = value;
    }
    options.keep = arguments.contains(QStringLiteral("--keep"));
    return options;
}

void print(const QString &line)
{
    // The line goes through "%s" so that a percent sign in a path is not read as a format. The
    // flush shows each result at once even when the output is piped.
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Bytes that change along the file and between files, so that no layer can dedupe them.
void writeFile(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The state runs on from block to block, so blocks of one file differ; unsigned overflow
    // simply wraps.
    quint32 state = seed * 2654435761u + 7;
    for (qint64 written = 0; written < size; written += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 4) {
            state = state * 1664525u + 1013904223u;
            std::memcpy(block.data() + i, &state, 4);
        }
        file.write(block.constData(), qMin<qint64>(block.size(), size - written));
    }
}

// Returns bare names, to be joined to a folder by the copy routines. Only the file count and
// sizeMb are read from the options.
QStringList makeSources(const Options &options, const QString &folder)
{
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < options.files; ++i)
        names << QStringLiteral("pic%1.bmp").arg(i, 4, 10, QLatin1Char('0'));
    // A file kept from an earlier run is reused when its size matches (5 MB is 5 << 20 = 5242880
    // bytes); a missing one reports size 0 and is written.
    for (int i = 0; i < names.size(); ++i)
        if (QFileInfo(folder + QLatin1Char('/') + names[i]).size() != options.sizeMb << 20)
            writeFile(folder + QLatin1Char('/') + names[i], options.sizeMb << 20, quint32(i));
    return names;
}

// Waits for pending writes to reach the disk, so that they do not slow the copy timed next. It
// does not empty the page cache.
void flushDisk()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

void emptyFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    flushDisk();
}

QStringList pathsIn(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

void runTool(const QString &tool, const QStringList &sources, const QString &to)
{
    if (QProcess::execute(tool, QStringList {QStringLiteral("--")} << sources << to + QLatin1Char('/')) != 0)
        qFatal("%s failed", qPrintable(tool));
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// One row: the program and the tool doing the same work from `from` into `to`.
struct Row {
    QString what;
    bool move = false;
    QString from; // the sources, on the disk
    QString to;
    QStringList names;
    qint64 bytes = 0;
};

struct Times {
    double routine = 0;
    double tool = 0;
    std::vector<double> ratios; // of each round
};

// Lays out what the next contender works on: an empty destination and, for a move, a fresh
// copy of the sources on the disk to be moved away. Then the same pause for both.
QString prepare(const Row &row, const Options &options)
{
    emptyFolder(row.to);
    QString from = row.from;
    if (row.move) {
        from = row.from + QStringLiteral("-moved");
        emptyFolder(from);
        runTool(QStringLiteral("cp"), pathsIn(row.from, row.names), from);
        flushDisk();
    }
    QThread::sleep(options.pauseS);
    return from;
}

double runRoutine(const Row &row, const Options &options)
{
    const QString from = prepare(row, options);
    return secondsOf([&] {
        for (const QString &name : row.names) {
            if (row.move)
                MoveFileTo(from + QLatin1Char('/') + name, row.to + QLatin1Char('/') + name);
            else
                CopyFileTo(from + QLatin1Char('/') + name, row.to + QLatin1Char('/') + name);
        }
    });
}

double runTool(const Row &row, const Options &options)
{
    const QString from = prepare(row, options);
    const QString tool = row.move ? QStringLiteral("mv") : QStringLiteral("cp");
    return secondsOf([&] { runTool(tool, pathsIn(from, row.names), row.to); });
}

Times measure(const Row &row, const Options &options)
{
    Times times;
    for (int round = 0; round < options.rounds; ++round) {
        double routine = 0;
        double tool = 0;
        if (round % 2 == 0) {
            routine = runRoutine(row, options);
            tool = runTool(row, options);
        } else {
            tool = runTool(row, options);
            routine = runRoutine(row, options);
        }
        times.routine += routine;
        times.tool += tool;
        times.ratios.push_back(routine / tool);
    }
    QDir(row.to).removeRecursively();
    if (row.move)
        QDir(row.from + QStringLiteral("-moved")).removeRecursively();
    return times;
}

void report(const Row &row, const Times &times)
{
    const double megabytes = double(row.bytes) * double(times.ratios.size()) / (1 << 20);
    std::vector<double> sorted = times.ratios;
    std::sort(sorted.begin(), sorted.end());
    const QString tool = row.move ? QStringLiteral("mv") : QStringLiteral("cp");
    print(QStringLiteral("%1: %2 %3 MB/s, %4 %5 MB/s, time ratio %6 (median of rounds %7, %8-%9)")
              .arg(row.what, row.move ? QStringLiteral("MoveFileTo") : QStringLiteral("CopyFileTo"))
              .arg(megabytes / times.routine, 0, 'f', 0)
              .arg(tool)
              .arg(megabytes / times.tool, 0, 'f', 0)
              .arg(times.routine / times.tool, 0, 'f', 2)
              .arg(sorted[sorted.size() / 2], 0, 'f', 2)
              .arg(sorted.front(), 0, 'f', 2)
              .arg(sorted.back(), 0, 'f', 2));
}

constexpr char PrivateMarker[] = "BRINDLEWICK_BENCH_PRIVATE_MOUNTS";

// The RAM disk lives in a mount namespace of the benchmark's own: this same program runs again
// under unshare, so that nothing it mounts reaches the machine's mount table. False when it
// cannot (not root): the RAM disk rows then did not run, and the run fails.
bool mountRamDisk(const QString &folder)
{
    QDir().mkpath(folder);
    return qEnvironmentVariableIsSet(PrivateMarker)
        && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=80%")
        == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet(PrivateMarker) && ::geteuid() == 0) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(PrivateMarker), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral("unshare"),
            QStringList {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                QStringLiteral("private"), QCoreApplication::applicationFilePath()}
                << app.arguments().mid(1));
        if (!child.waitForStarted() || !child.waitForFinished(-1))
            qFatal("the benchmark could not run in a mount namespace of its own");
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    const Options options = parse(app.arguments());
    const QString root = QDir(options.folder).absolutePath();
    QDir().mkpath(root);
    const QStorageInfo volume(root);
    print(QStringLiteral("folder %1 on %2 (%3); %4 rounds, %5 s pause before each contender")
              .arg(root, QString::fromUtf8(volume.device()), QString::fromUtf8(volume.fileSystemType()))
              .arg(options.rounds)
              .arg(options.pauseS));

    const QString ram = root + QStringLiteral("/ram");
    const bool ramMounted = mountRamDisk(ram);
    const QStringList small = makeSources(options, root + QStringLiteral("/small"));
    Options bigOptions = options;
    bigOptions.files = 1;
    bigOptions.sizeMb = options.bigMb;
    const QStringList big = makeSources(bigOptions, root + QStringLiteral("/big"));
    flushDisk();

    std::vector<Row> rows;
    const QString manyFiles = QStringLiteral("%1 files of %2 MB").arg(options.files).arg(options.sizeMb);
    const QString oneFile = QStringLiteral("1 file of %1 MB").arg(options.bigMb);
    for (const bool move : {false, true}) {
        for (const bool toRam : {false, true}) {
            const QString where = toRam ? QStringLiteral(", to a RAM disk") : QStringLiteral(", same disk");
            const QString to = toRam ? ram + QStringLiteral("/to") : root + QStringLiteral("/to");
            const QString verb = move ? QStringLiteral("move ") : QStringLiteral("copy ");
            if (!small.isEmpty())
                rows.push_back({verb + manyFiles + where, move, root + QStringLiteral("/small"), to, small,
                    qint64(options.files) * (options.sizeMb << 20)});
            rows.push_back(
                {verb + oneFile + where, move, root + QStringLiteral("/big"), to, big, options.bigMb << 20});
        }
    }
    int failures = 0;
    for (const Row &row : rows) {
        if (!row.what.contains(options.only))
            continue;
        if (row.to.startsWith(ram) && !ramMounted) {
            print(row.what + QStringLiteral(": FAILED, no RAM disk could be mounted (run as root)"));
            ++failures;
            continue;
        }
        try {
            report(row, measure(row, options));
        } catch (const Exception &error) {
            print(row.what + QStringLiteral(": FAILED, ") + error.message());
            ++failures;
        }
    }
    if (ramMounted)
        ::umount2(QFile::encodeName(ram).constData(), MNT_DETACH);
    if (!options.keep)
        QDir(root).removeRecursively();
    return failures == 0 ? 0 : 1;
}
