// Re-reading a folder of 100,000 files into the file list, against the least a
// listing can cost: readdir, the host's matching (fnmatch without case) and a
// case-blind sort of plain byte strings. Selecting every entry is timed too.
//
// Usage: bench_filelist [file count]   (the folder is made once under the build tree)

#include "platform/controls/TFileListBox.h"
#include "platform/sysutils/CurrentFolder.h"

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

const char *const extensions[]
    = {".jpg", ".JPG", ".bmp", ".gif", ".ico", ".jpeg", ".png", ".txt", ".doc", ".Tif"};

// Creates the folder with `count` files once; a folder of the right size is reused.
QString makeFolder(int count)
{
    const QString folder = QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/files-%1").arg(count);
    QDir dir(folder);
    if (dir.exists() && int(dir.entryList(QDir::Files).size()) == count)
        return folder;
    dir.removeRecursively();
    QDir().mkpath(folder);
    const std::string base = QFile::encodeName(folder).toStdString();
    for (int i = 0; i < count; ++i) {
        // Mixed case and a shuffled order, so that the sort has work to do.
        const unsigned key = unsigned(i) * 2654435761u;
        char name[64];
        std::snprintf(name, sizeof name, "/%s_%08x%s", (key & 1) ? "IMG" : "img", key, extensions[i % 10]);
        const int fd = ::open((base + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return folder;
}

std::vector<std::string> baselineListing(const std::string &folder)
{
    static const char *const patterns[] = {"*.BMP", "*.JPG", "*.ICO", "*.JPEG", "*.GIF"};
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        for (const char *pattern : patterns) {
            if (::fnmatch(pattern, entry->d_name, FNM_CASEFOLD) == 0) {
                names.emplace_back(entry->d_name);
                break;
            }
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(),
        [](const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString folder = makeFolder(count);
    const std::string nativeFolder = QFile::encodeName(folder).toStdString();

    size_t baselineCount = baselineListing(nativeFolder).size(); // warms the directory cache
    const double baseline = medianMs([&] { baselineCount = baselineListing(nativeFolder).size(); });

    CurrentFolder::instance().set(folder);
    TFileListBox list;
    list.resize(220, 400);
    list.show();
    QCoreApplication::processEvents();
    int changes = 0;
    list.OnChange = [&] { ++changes; };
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
    return sameCount ? 0 : 1;
}
