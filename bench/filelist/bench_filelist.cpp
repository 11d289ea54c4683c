// Re-reading a folder of 100,000 files into the file list, against the least a
// listing can cost: readdir, the file mask's matching (fnmatch without case) and a
// case-blind sort of plain byte strings. Selecting every entry is timed too, and the re-read of
// a folder where a tenth of the names are not UTF-8 (Latin-1 "caf\xE9") against the same folder
// with those names in UTF-8.
//
// Usage: bench_filelist [file count]   (the folder is made once under the build tree)

#include "bench/support/HugeFolder.h"
#include "platform/controls/TFileListBox.h"
#include "platform/sysutils/Drives.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 5;

template<class F, class G = void (*)()>
double medianMs(
    F &&step, G &&prepare = [] {})
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A file list of its own over one folder, shown, so that a re-read also lays out and paints.
struct FolderList {
    Drives drives;
    TFileListBox list {drives};

    explicit FolderList(const QString &folder)
    {
        list.setDirectory(folder);
        list.resize(220, 400);
        list.show();
        QCoreApplication::processEvents();
    }
    double rereadMs()
    {
        QElapsedTimer timer;
        timer.start();
        list.update();
        QCoreApplication::processEvents();
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The same names, a tenth of them accented: "caf\xC3\xA9" (UTF-8) in one folder, "caf\xE9" in
// the other. The two re-reads take turns, so that a busy moment of the machine weighs on both.
bool compareNamesNotUtf8(int count)
{
    FolderList utf8(HugeFolder::make(
        QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/accented-utf8-%1").arg(count), count, "caf\xc3\xa9"));
    FolderList latin1(HugeFolder::make(
        QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/accented-latin1-%1").arg(count), count, "caf\xe9"));
    utf8.rereadMs(); // warms the directory caches of both
    latin1.rereadMs();
    std::vector<double> inUtf8, notUtf8;
    for (int round = 0; round < 2 * Rounds + 1; ++round) {
        inUtf8.push_back(utf8.rereadMs());
        notUtf8.push_back(latin1.rereadMs());
    }
    const double ratio = median(notUtf8) / median(inUtf8);
    std::printf("re-read, accents in UTF-8   %9.1f ms  (%d listed)\n", median(inUtf8), utf8.list.count());
    std::printf("re-read, accents in Latin-1 %9.1f ms  = %.2f x UTF-8 (target <= 1.10) %s\n", median(notUtf8),
        ratio, ratio <= 1.10 ? "ok" : "MISSED");
    return utf8.list.count() == latin1.list.count();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString folder
        = HugeFolder::make(QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/files-%1").arg(count), count);
    const std::string nativeFolder = QFile::encodeName(folder).toStdString();

    size_t baselineCount = HugeFolder::bareListing(nativeFolder).size(); // warms the directory cache
    const double baseline = medianMs([&] { baselineCount = HugeFolder::bareListing(nativeFolder).size(); });

    Drives drives;
    drives.current().set(folder);
    TFileListBox list(drives);
    list.resize(220, 400);
    list.show();
    QCoreApplication::processEvents();
    int changes = 0;
    QObject::connect(&list, &TFileListBox::listChanged, &list, [&] { ++changes; });
    // The view lays out and paints its rows too: that is part of what the user waits for.
    const double reread = medianMs([&] {
        list.update();
        QCoreApplication::processEvents();
    });

    const int listed = list.count();
    // Every file of the folder listed, so that select all takes each one.
    list.setMask(QStringLiteral("*.*"));
    const int everyFile = list.count();
    // Each round starts from a fresh re-read, which is left out of the time.
    const double selectAll = medianMs(
        [&] {
            list.selectAll();
            QCoreApplication::processEvents();
        },
        [&] {
            list.update();
            QCoreApplication::processEvents();
        });
    int selected = 0;
    const double walk = medianMs([&] {
        selected = 0;
        for (int i = 0; i < list.count(); ++i)
            selected += list.selected(i) ? 1 : 0;
    });

    const double ratio = reread / baseline;
    std::printf("files in folder            %d\n", count);
    std::printf("listed (baseline / list)   %zu / %d\n", baselineCount, listed);
    std::printf("baseline readdir+match+sort %9.1f ms (median of %d)\n", baseline, Rounds);
    std::printf("TFileListBox re-read        %9.1f ms  = %.2f x baseline (target <= 2.00) %s\n", reread,
        ratio, ratio <= 2.0 ? "ok" : "MISSED");
    std::printf("select all of %6d entries  %9.1f ms  (target < 1000 ms) %s\n", everyFile, selectAll,
        selectAll < 1000 ? "ok" : "MISSED");
    std::printf("walk selected(i), all rows  %9.1f ms  (%d selected)\n", walk, selected);
    const bool sameCount = int(baselineCount) == listed && everyFile == count && selected == count;
    const bool sameAccented = compareNamesNotUtf8(count);
    return sameCount && sameAccented ? 0 : 1;
}
