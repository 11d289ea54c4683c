// Start-up on a huge folder: from launching the program to its window showing (its first
// paint) and to both panes whole on a folder of 100,000 files (both file lists read and
// painted), against the least such a start can cost: a bare Qt window's launch to its first
// show, plus two plain listing loops of the folder (readdir, case-blind match, sort), one per
// pane. Both programs are launched the same way, as child processes of this one, and their
// memory is read from the kernel's own count; the difference per listed entry is what the
// lists cost.
//
// Then the same start with pane 1 on 10,000 files of a slow volume (the delaying FUSE
// passthrough at 3 ms a call, in a private mount namespace): the window shows within 0.5 s
// whatever the volume does, and pane 1 is whole within 1.2 x a bare readdir + fstatat walk of
// the folder through the same mount.
//
// Usage: bench_startup [file count] [--local-only]   (the folders are made once under the build tree)

#include "app/ApplicationSetup.h"
#include "app/TForm2.h"
#include "bench/support/HugeFolder.h"
#include "platform/controls/FileMask.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/sysutils/Drives.h"
#include "tests/support/SlowFolder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 5;

// The kernel's count of this process's memory, in kB: resident now, and the peak.
long statusKb(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0)
            value = std::atol(line + length + 1);
    std::fclose(status);
    return value;
}

// Waits until every widget of `painted` has had a paint event, then reports and leaves at once:
// the end of a run is not part of a start.
class FirstPaints : public QObject {
public:
    explicit FirstPaints(QList<QWidget *> widgets)
        : m_waiting(std::move(widgets))
    {
        for (QWidget *widget : std::as_const(m_waiting))
            widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_waiting.removeAll(static_cast<QWidget *>(watched));
        return false;
    }
    void wait()
    {
        while (!m_waiting.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    static void reportWindow()
    {
        std::printf("window\n");
        std::fflush(stdout);
    }
    [[noreturn]] static void reportWhole(int listed)
    {
        std::printf("shown %d %ld %ld\n", listed, statusKb("VmRSS:"), statusKb("VmHWM:"));
        std::fflush(stdout);
        ::_exit(0);
    }

private:
    QList<QWidget *> m_waiting;
};

int runBareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(628, 439);
    FirstPaints paints({&window});
    window.show();
    paints.wait();
    FirstPaints::reportWindow();
    FirstPaints::reportWhole(0);
}

// What main() does, up to the window showing both file lists.
int runProgram(int argc, char **argv)
{
    SingleInstance instance(QStringLiteral("brindlewick"));
    if (instance.otherCopyRunning())
        return 1;
    QApplication app(argc, argv);
    ApplicationSetup::prepare(app);
    TForm2 form;
    FirstPaints window({&form});
    form.show();
    window.wait();
    FirstPaints::reportWindow();
    // The lists fill beside the window: whole once neither reads and each has painted since.
    const auto reading = [&form] {
        return form.filtre_rep->readState() != TFileListBox::ReadState::Idle
            || form.filtre_rep2->readState() != TFileListBox::ReadState::Idle;
    };
    while (reading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    FirstPaints lists({form.filtre_rep->viewport(), form.filtre_rep2->viewport()});
    form.filtre_rep->viewport()->update();
    form.filtre_rep2->viewport()->update();
    lists.wait();
    FirstPaints::reportWhole(form.filtre_rep->count() + form.filtre_rep2->count());
}

struct ChildRun {
    double windowMs = 0;
    double ms = 0;
    int listed = 0;
    long rssKb = 0;
    long peakKb = 0;
};

ChildRun launch(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    ChildRun run;
    QByteArray line;
    while (!line.contains('\n') && child.waitForReadyRead(600000))
        line += child.readAll();
    run.windowMs = double(timer.nsecsElapsed()) / 1e6;
    line = line.mid(line.indexOf('\n') + 1);
    while (!line.contains('\n') && child.waitForReadyRead(600000))
        line += child.readAll();
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished();
    if (std::sscanf(line.constData(), "shown %d %ld %ld", &run.listed, &run.rssKb, &run.peakKb) != 3) {
        std::fprintf(stderr, "%s did not report: %s\n", qPrintable(mode), line.constData());
        std::exit(2);
    }
    return run;
}

ChildRun medianRun(const QString &mode, const QProcessEnvironment &environment, int rounds = Rounds)
{
    std::vector<ChildRun> runs;
    for (int round = 0; round < rounds; ++round)
        runs.push_back(launch(mode, environment));
    std::sort(runs.begin(), runs.end(), [](const ChildRun &a, const ChildRun &b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

// What a file list shows of `folder`: the names its own mask matches (the baseline's loop matches
// the five first kinds only).
size_t listedByTheProgram(const QString &folder)
{
    const FileMask mask(TFileListBox::defaultMask());
    size_t listed = 0;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        listed += mask.matches(QStringView(name)) ? 1 : 0;
    return listed;
}

// A home, settings and runtime folder of the run's own under `home`, the settings naming
// `folder1` and `folder2` for the panes.
QProcessEnvironment startEnvironment(
    const QTemporaryDir &home, const QString &folder1, const QString &folder2)
{
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QSettings settings(config + QStringLiteral("/KESTRAVOLN/BRINDLEWICK.conf"), QSettings::IniFormat);
        const Drives drives;
        settings.setValue(QStringLiteral("CHEMIN/lecteur1"), drives.driveOf(folder1));
        settings.setValue(QStringLiteral("CHEMIN/repertoire1"), folder1);
        settings.setValue(QStringLiteral("CHEMIN/lecteur2"), drives.driveOf(folder2));
        settings.setValue(QStringLiteral("CHEMIN/repertoire2"), folder2);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"));
    return environment;
}

// The least a listing of a slow volume can cost without knowing the entries' types: readdir,
// then an fstatat of each entry, as a plain walk does.
double bareWalkMs(const std::string &folder, size_t *entries)
{
    QElapsedTimer timer;
    timer.start();
    DIR *dir = ::opendir(folder.c_str());
    *entries = 0;
    if (!dir)
        return -1;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st { };
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0)
            ++*entries;
    }
    ::closedir(dir);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Inside a private mount namespace: pane 1 on the slow volume, pane 2 on a small local folder.
int runSlowRows()
{
    constexpr int Count = 10000;
    constexpr int DelayMs = 3;
    const QString source
        = HugeFolder::make(QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/files-%1").arg(Count), Count);
    QTemporaryDir home;
    const QString local = home.filePath(QStringLiteral("local"));
    QDir().mkpath(local);
    SlowFolder slow(source, home.filePath(QStringLiteral("share")), DelayMs);
    if (!slow.isMounted()) {
        std::fprintf(stderr, "the slow volume could not be mounted: %s\n", qPrintable(slow.output()));
        return 2;
    }
    const QProcessEnvironment environment = startEnvironment(home, slow.root(), local);
    size_t walked = 0;
    const double walk = bareWalkMs(QFile::encodeName(slow.root()).toStdString(), &walked);
    launch(QStringLiteral("--bare"), environment);
    const ChildRun bare = medianRun(QStringLiteral("--bare"), environment, 3);
    const ChildRun program = medianRun(QStringLiteral("--program"), environment, 3);
    const size_t listed = listedByTheProgram(source);
    const double wholeRatio = program.ms / walk;
    std::printf(
        "slow volume, %d files at %d ms a call (pane 1; pane 2 on an empty local folder)\n", Count, DelayMs);
    std::printf("bare readdir + fstatat walk    %8.1f ms (%zu entries, once)\n", walk, walked);
    std::printf("bare Qt window, launch to show %8.1f ms (median of 3)\n", bare.windowMs);
    std::printf("program, launch to window      %8.1f ms (target <= 500) %s\n", program.windowMs,
        program.windowMs <= 500 ? "ok" : "MISSED");
    std::printf("program, launch to pane 1 whole %7.1f ms  = %.4f x the walk (target <= 1.20) %s\n",
        program.ms, wholeRatio, wholeRatio <= 1.2 ? "ok" : "MISSED");
    std::printf("listed in pane 1               %8d (expected %zu)\n", program.listed, listed);
    return program.listed == int(listed) && program.windowMs <= 500 && wholeRatio <= 1.2 ? 0 : 1;
}

// Runs the slow rows again in a private mount namespace, where the slow volume can be mounted.
int slowRowsInPrivateNamespace()
{
    QStringList arguments;
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
              << QCoreApplication::applicationFilePath() << QStringLiteral("--slow");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("unshare"), arguments);
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);

    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--slow") == 0)
        return runSlowRows();
    const bool localOnly = argc > 2 && std::strcmp(argv[2], "--local-only") == 0;
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString folder
        = HugeFolder::make(QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/files-%1").arg(count), count);
    const std::string nativeFolder = QFile::encodeName(folder).toStdString();

    QTemporaryDir home;
    const QProcessEnvironment environment = startEnvironment(home, folder, folder);

    size_t baselineCount = HugeFolder::bareListing(nativeFolder).size(); // warms the directory cache
    std::vector<double> listings;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        baselineCount = HugeFolder::bareListing(nativeFolder).size();
        listings.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(listings.begin(), listings.end());
    const double listing = listings[listings.size() / 2];

    launch(QStringLiteral("--bare"), environment); // warms the libraries' pages
    const ChildRun bare = medianRun(QStringLiteral("--bare"), environment);
    const ChildRun program = medianRun(QStringLiteral("--program"), environment);

    const double baseline = bare.ms + 2 * listing;
    const double ratio = program.ms / baseline;
    const double bytesPerEntry
        = program.listed > 0 ? double(program.rssKb - bare.rssKb) * 1024 / program.listed : 0;
    const double peakPerEntry
        = program.listed > 0 ? double(program.peakKb - bare.peakKb) * 1024 / program.listed : 0;
    std::printf("files in folder               %d\n", count);
    std::printf("listed per pane (baseline)    %zu\n", baselineCount);
    std::printf("listed in both panes          %d\n", program.listed);
    std::printf("bare Qt window, launch to show %8.1f ms (median of %d)\n", bare.ms, Rounds);
    std::printf("listing loop, once             %8.1f ms (median of %d)\n", listing, Rounds);
    std::printf("baseline: window + 2 listings  %8.1f ms\n", baseline);
    const double windowRatio = program.windowMs / bare.windowMs;
    std::printf(
        "program, launch to window      %8.1f ms  = %.2f x the bare window\n", program.windowMs, windowRatio);
    std::printf("program, launch to both panes  %8.1f ms  = %.2f x baseline (target <= 1.10) %s\n",
        program.ms, ratio, ratio <= 1.1 ? "ok" : "MISSED");
    std::printf("memory, bare window            %8ld kB resident, %ld kB peak\n", bare.rssKb, bare.peakKb);
    std::printf(
        "memory, program                %8ld kB resident, %ld kB peak\n", program.rssKb, program.peakKb);
    // The window's own fixed cost weighs on small folders; the target is set for a million files.
    std::printf("above the bare window, per listed entry: %.1f bytes resident, %.1f bytes peak",
        bytesPerEntry, peakPerEntry);
    if (count >= 1000000)
        std::printf(" (target < 100) %s\n", peakPerEntry < 100 ? "ok" : "MISSED");
    else
        std::printf(" (fixed cost of the window included; target < 100 at 1,000,000 files)\n");
    const int local = program.listed == int(2 * listedByTheProgram(folder)) ? 0 : 1;
    if (localOnly)
        return local;
    std::printf("\n");
    return slowRowsInPrivateNamespace() == 0 ? local : 1;
}
