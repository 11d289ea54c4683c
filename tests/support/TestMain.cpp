#include "tests/support/TestMain.h"

#include "platform/desktop/PlatformTexts.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

namespace TestMain {

void prepareEnvironment()
{
    // Lives until the process ends: every suite gets folders of its own.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/brindlewick-home-XXXXXX"));
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("HOME", root);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = root + '/' + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(folder));
        QFile::setPermissions(QString::fromLocal8Bit(folder),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder);
    }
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

QString sharedCorpus()
{
    const QString shared = qEnvironmentVariable("BRINDLEWICK_SHARED");
    const QString corpus = shared + QStringLiteral("/corpus");
    return QDir(corpus).exists() ? corpus : QString();
}

} // namespace TestMain
