// Copy throughput of CopyFileTo against the system's cp, in the same run, between two
// folders of one disk: many picture-sized files, then one large file.
//
//   bench_copy [--folder F] [--files N] [--size MB] [--big MB] [--rounds R] [--keep]
//
// The folder defaults to one under the build tree, since /tmp may be a RAM disk.

#include "fileops/FmxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTextStream>
#include <cstdio>
#include <cstring>

namespace {

struct Options {
    QString folder = QStringLiteral(BRINDLEWICK_BENCH_FOLDER);
    int files = 1000;
    qint64 sizeMb = 5;
    qint64 bigMb = 500;
    int rounds = 2;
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
    }
    options.keep = arguments.contains(QStringLiteral("--keep"));
    return options;
}

void print(const QString &line)
{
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
    quint32 state = seed * 2654435761u + 7;
    for (qint64 written = 0; written < size; written += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 4) {
            state = state * 1664525u + 1013904223u;
            std::memcpy(block.data() + i, &state, 4);
        }
        file.write(block.constData(), qMin<qint64>(block.size(), size - written));
    }
}

QStringList makeSources(const Options &options, const QString &folder)
{
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < options.files; ++i)
        names << QStringLiteral("pic%1.bmp").arg(i, 4, 10, QLatin1Char('0'));
    for (int i = 0; i < names.size(); ++i)
        if (QFileInfo(folder + QLatin1Char('/') + names[i]).size() != options.sizeMb << 20)
            writeFile(folder + QLatin1Char('/') + names[i], options.sizeMb << 20, quint32(i));
    return names;
}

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

double copyWithRoutine(const QString &from, const QString &to, const QStringList &names)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : names)
        CopyFileTo(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    return double(timer.nsecsElapsed()) / 1e9;
}

double copyWithCp(const QString &from, const QString &to, const QStringList &names)
{
    QStringList arguments {QStringLiteral("--")};
    for (const QString &name : names)
        arguments << from + QLatin1Char('/') + name;
    arguments << to + QLatin1Char('/');
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("cp"), arguments) != 0)
        qFatal("cp failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Totals {
    double routine = 0;
    double cp = 0;
};

// Alternates the two, and which goes first, so that neither always meets a warmer cache or a busier disk.
// A first copy, not counted, takes what the disk still owes the sources' writing: the first timed
// copy of a run paid half as much again for it, and that was always this program's.
Totals measure(const QString &root, const QString &from, const QStringList &names, int rounds)
{
    Totals totals;
    const QString to = root + QStringLiteral("/to");
    emptyFolder(to);
    copyWithCp(from, to, names);
    for (int round = 0; round < rounds; ++round) {
        const bool routineFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            emptyFolder(to);
            if ((turn == 0) == routineFirst)
                totals.routine += copyWithRoutine(from, to, names);
            else
                totals.cp += copyWithCp(from, to, names);
        }
    }
    QDir(to).removeRecursively();
    return totals;
}

void report(const QString &what, qint64 bytes, int rounds, const Totals &totals)
{
    const double megabytes = double(bytes) * rounds / (1 << 20);
    const double routine = megabytes / totals.routine;
    const double cp = megabytes / totals.cp;
    print(QStringLiteral("%1: CopyFileTo %2 MB/s, cp %3 MB/s, ratio %4")
              .arg(what)
              .arg(routine, 0, 'f', 0)
              .arg(cp, 0, 'f', 0)
              .arg(routine / cp, 0, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments());
    const QString root = QDir(options.folder).absolutePath();
    QDir().mkpath(root);
    const QStorageInfo volume(root);
    print(QStringLiteral("folder %1 on %2 (%3)")
              .arg(root, QString::fromUtf8(volume.device()), QString::fromUtf8(volume.fileSystemType())));

    const QStringList small = makeSources(options, root + QStringLiteral("/small"));
    const Options bigOptions {options.folder, 1, options.bigMb, 0, 0, false};
    const QStringList big = makeSources(bigOptions, root + QStringLiteral("/big"));
    flushDisk();

    if (!small.isEmpty()) {
        const Totals smallTimes = measure(root, root + QStringLiteral("/small"), small, options.rounds);
        report(QStringLiteral("%1 files of %2 MB").arg(options.files).arg(options.sizeMb),
            qint64(options.files) * (options.sizeMb << 20), options.rounds, smallTimes);
    }
    // One file is quickly copied, so more rounds even out a disk still busy with the previous phase.
    const int bigRounds = 3 * options.rounds;
    const Totals bigTimes = measure(root, root + QStringLiteral("/big"), big, bigRounds);
    report(QStringLiteral("1 file of %1 MB").arg(options.bigMb), options.bigMb << 20, bigRounds, bigTimes);

    if (!options.keep)
        QDir(root).removeRecursively();
    return 0;
}
