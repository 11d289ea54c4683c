#include "tests/support/TestMain.h"

#include "platform/desktop/PlatformTexts.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace TestMain {

void preparePrinting(const QByteArray &home)
{
    // The machine's print server, its default queue and the user's default printer are never seen:
    // the CUPS library asks the server named here, a socket that nothing serves, until a suite
    // starts a server of its own (which points it elsewhere before anything asked). The private
    // HOME holds no lpoptions of the user's.
    qputenv("CUPS_SERVER", home + "/no-print-server.sock");
    for (const char *name : {"PRINTER", "LPDEST"})
        qunsetenv(name);
}

void prepareEnvironment()
{
    // Lives until the process ends: every suite gets folders of its own. A child of the suite gets
    // its own folders inside the suite's, so that the suite's end removes them even when the child
    // was killed; a child that cannot write there (one run as another user) gets them beside it.
    static const QString suiteHome = qEnvironmentVariable("BRINDLEWICK_SUITE_HOME");
    static QTemporaryDir home = [] {
        if (!suiteHome.isEmpty()) {
            QTemporaryDir inside(suiteHome + QStringLiteral("/child-XXXXXX"));
            if (inside.isValid())
                return inside;
        }
        return QTemporaryDir(QDir::tempPath() + QStringLiteral("/brindlewick-home-XXXXXX"));
    }();
    const QByteArray root = home.path().toLocal8Bit();
    if (suiteHome.isEmpty())
        qputenv("BRINDLEWICK_SUITE_HOME", root);
    qputenv("HOME", root);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = root + '/' + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(folder));
        QFile::setPermissions(QString::fromLocal8Bit(folder),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder);
    }
    preparePrinting(root);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void prepareApplication(QApplication &app)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(
        QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
    PlatformTexts::install(app);
}

namespace {
const char childSwitch[] = "--child";

std::map<std::string, Child::Entry> &children()
{
    static std::map<std::string, Child::Entry> registered;
    return registered;
}
} // namespace

Child::Child(const char *name, Entry entry)
{
    children()[name] = entry;
}

QStringList childArguments(const char *name)
{
    return {QLatin1String(childSwitch), QLatin1String(name)};
}

int runChild(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], childSwitch) != 0)
        return -1;
    const auto found = children().find(argv[2]);
    if (found == children().end()) {
        std::fprintf(stderr, "no child named %s in this suite\n", argv[2]);
        return 2;
    }
    return found->second();
}

quint32 killSeed()
{
    const quint32 seed = qEnvironmentVariableIsSet("BRINDLEWICK_KILL_SEED")
        ? quint32(qEnvironmentVariableIntValue("BRINDLEWICK_KILL_SEED"))
        : QRandomGenerator::global()->generate();
    std::printf("kill seed %u (BRINDLEWICK_KILL_SEED repeats it)\n", seed);
    std::fflush(stdout);
    return seed;
}

QString pictureCorpus()
{
    return QStringLiteral(BRINDLEWICK_CORPUS);
}

} // namespace TestMain
