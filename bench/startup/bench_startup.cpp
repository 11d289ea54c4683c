// Start-up on a huge folder: from launching the program to its window showing both
// panes on a folder of 100,000 files (both file lists painted), against the least such
// a start can cost: a bare Qt window's launch to its first show, plus two plain listing
// loops of the folder (readdir, case-blind match, sort), one per pane. Both programs are
// launched the same way, as child processes of this one, and their memory is read from
// the kernel's own count; the difference per listed entry is what the lists cost.
//
// Usage: bench_startup [file count]   (the folder is made once under the build tree)

#include "app/ApplicationSetup.h"
#include "app/TForm2.h"
#include "bench/support/HugeFolder.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/sysutils/Drives.h"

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
    void waitAndReport(int listed)
    {
        while (!m_waiting.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    paints.waitAndReport(0);
    return 0;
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
    FirstPaints paints({form.filtre_rep->viewport(), form.filtre_rep2->viewport()});
    form.show();
    paints.waitAndReport(form.filtre_rep->count() + form.filtre_rep2->count());
    return 0;
}

struct ChildRun {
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
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished();
    if (std::sscanf(line.constData(), "shown %d %ld %ld", &run.listed, &run.rssKb, &run.peakKb) != 3) {
        std::fprintf(stderr, "%s did not report: %s\n", qPrintable(mode), line.constData());
        std::exit(2);
    }
    return run;
}

ChildRun medianRun(const QString &mode, const QProcessEnvironment &environment)
{
    std::vector<ChildRun> runs;
    for (int round = 0; round < Rounds; ++round)
        runs.push_back(launch(mode, environment));
    std::sort(runs.begin(), runs.end(), [](const ChildRun &a, const ChildRun &b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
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
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString folder
        = HugeFolder::make(QStringLiteral(BRINDLEWICK_BENCH_FOLDER "/files-%1").arg(count), count);
    const std::string nativeFolder = QFile::encodeName(folder).toStdString();

    // A home, settings and runtime folder of the run's own, the settings naming the folder for both panes.
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QSettings settings(config + QStringLiteral("/KESTRAVOLN/BRINDLEWICK.conf"), QSettings::IniFormat);
        const QString drive = Drives().driveOf(folder);
        for (const char *pane : {"1", "2"}) {
            settings.setValue(QStringLiteral("CHEMIN/lecteur%1").arg(QLatin1String(pane)), drive);
            settings.setValue(QStringLiteral("CHEMIN/repertoire%1").arg(QLatin1String(pane)), folder);
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"));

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
    std::printf("program, launch to both panes  %8.1f ms  = %.2f x baseline (target <= 2.00) %s\n",
        program.ms, ratio, ratio <= 2.0 ? "ok" : "MISSED");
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
    return program.listed == int(2 * baselineCount) ? 0 : 1;
}
