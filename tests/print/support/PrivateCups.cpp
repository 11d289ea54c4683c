/*
 * Runs a private cupsd for the tests. The constructor makes the folder, points CUPS_SERVER at the
 * socket in it, writes the configuration, starts the server and polls until it answers; each step
 * needs the one before, and a failed one leaves m_ready false with the reason in m_failure. From
 * then on CUPS commands go through run(), which shares m_failure, while finished jobs are read
 * from the text of the server's log. The destructor stops the server before the folder goes.
 */
#include "tests/print/support/PrivateCups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

// A printer that takes PDF as it is: the server's pdftopdf fits the job to the chosen paper and
// the file device receives PDF, which the tests read back like the PDF printer's output.
const char *const QueueDescription = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Brindlewick"
*Product: "(Test PDF printer)"
*ModelName: "Test PDF printer"
*ShortNickName: "Test PDF printer"
*NickName: "Test PDF printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*DefaultResolution: 300dpi
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*cupsManualCopies: True
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 565 788"
*ImageableArea Letter/US Letter: "18 36 582 738"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as failure, and the flush brings out an error, such as a full disk,
    // that buffering would hide until the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

} // namespace

PrivateCups::PrivateCups()
    : m_dir(QDir::tempPath() + QStringLiteral("/brindlewick-cups-XXXXXX"))
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no folder for the print server");
        return;
    }
    // This changes the environment of the whole process and is not undone by the destructor. The
    // child processes started by run() inherit it, which is how lpstat and lpadmin find this
    // server without a host argument.
    qputenv("CUPS_SERVER", QFile::encodeName(path(QStringLiteral("cups.sock"))));
    if (!writeConfiguration())
        return;
    m_server.setProgram(QStringLiteral("cupsd"));
    m_server.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
        QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
    // Both streams share one file that log() reads: standard output starts it and standard error
    // appends. The log folder must exist by now, so writeConfiguration() comes first.
    m_server.setStandardOutputFile(path(QStringLiteral("log/cupsd.out")));
    m_server.setStandardErrorFile(path(QStringLiteral("log/cupsd.out")), QIODevice::Append);
    m_server.start();
    if (!m_server.waitForStarted(30000)) {
        m_failure = QStringLiteral("cupsd cannot be started: ") + m_server.errorString();
        return;
    }
    m_ready = waitUntilAnswering();
}

PrivateCups::~PrivateCups()
{
    // Ask first, then kill after 30 seconds. The server has to be gone before m_dir is destroyed,
    // since that removes the folder holding its spool and socket.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(30000)) {
            m_server.kill();
            m_server.waitForFinished(30000);
        }
    }
}

bool PrivateCups::writeConfiguration()
{
    // As root the server runs its filters as lp, which must reach the spool inside this folder.
    QFile::setPermissions(m_dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char *folder : {"conf", "spool", "cache", "state", "log"})
        QDir(m_dir.path()).mkdir(QLatin1String(folder));
    // completedJobs() depends on the log settings: info level records the end of each job, and
    // MaxLogSize 0 turns rotation off, so earlier entries stay in the file. The open policy lets
    // lpadmin and cupsreject work without a password.
    const QByteArray server = QStringLiteral(R"(Listen %1
LogLevel info
MaxLogSize 0
Browsing No
WebInterface No
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)")
                                  .arg(path(QStringLiteral("cups.sock")))
                                  .toLocal8Bit();
    // One arg() call replaces every %1. The folder names must match those created above, and
    // error_log the name that log() opens.
    const QByteArray files = QStringLiteral(R"(ServerRoot %1/conf
RequestRoot %1/spool
TempDir %1/spool
CacheDir %1/cache
StateDir %1/state
ErrorLog %1/log/error_log
AccessLog %1/log/access_log
PageLog %1/log/page_log
FileDevice Yes
)")
                                 .arg(m_dir.path())
                                 .toLocal8Bit();
    if (!writeFile(path(QStringLiteral("cupsd.conf")), server)
        || !writeFile(path(QStringLiteral("cups-files.conf")), files)
        || !writeFile(path(QStringLiteral("queue.ppd")), QueueDescription)) {
        m_failure = QStringLiteral("the print server's configuration cannot be written");
        return false;
    }
    return true;
}

bool PrivateCups::waitUntilAnswering()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        if (m_server.state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("cupsd ended at start: ") + log();
            return false;
        }
        QString answer;
        // lpstat -r may also say "scheduler is not running", which does not contain "is running",
        // so the text decides as well as the exit code. Failed polls leave their complaint in
        // m_failure even when a later one succeeds.
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &answer)
            && answer.contains(QLatin1String("is running")))
            return true;
        QThread::msleep(100);
    }
    m_failure = QStringLiteral("cupsd does not answer: ") + log();
    return false;
}

bool PrivateCups::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess command;
    command.setProcessChannelMode(QProcess::MergedChannels);
    command.start(program, arguments);
    // False also when the program could not be started; the text is then empty. A command still
    // running after 60 seconds is killed when `command` goes out of scope.
    const bool ended = command.waitForFinished(60000);
    const QString said = QString::fromLocal8Bit(command.readAll());
    // Filled before the result is checked, so a caller gets the text of a failed command too.
    if (output)
        *output = said;
    if (!ended || command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0) {
        m_failure
            = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + said;
        return false;
    }
    return true;
}

bool PrivateCups::addQueue(const QString &queue, const QString &output, const QString &defaultPaper)
{
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                   QStringLiteral("file://") + output, QStringLiteral("-P"),
                   path(QStringLiteral("queue.ppd"))})
        && run(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), queue, QStringLiteral("-o"), QStringLiteral("PageSize=") + defaultPaper});
}

QList<int> PrivateCups::completedJobs() const
{
    QList<int> jobs;
    // "[Job 7] Job completed." yields 7. Numbers come in log order.
    static const QRegularExpression completed(QStringLiteral(R"(\[Job (\d+)\] Job completed\.)"));
    auto matches = completed.globalMatch(log());
    while (matches.hasNext())
        jobs << matches.next().captured(1).toInt();
    return jobs;
}

QStringList PrivateCups::pendingJobs(const QString &queue)
{
    QString listed;
    // A failure becomes an entry of the list, so it cannot pass for an empty queue.
    if (!run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}, &listed))
        return {QStringLiteral("lpstat failed: ") + listed};
    // Without SkipEmptyParts the final newline would add an empty entry, and no output at all
    // would count as one job.
    return listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString PrivateCups::log() const
{
    QString text;
    for (const char *name : {"log/cupsd.out", "log/error_log"}) {
        QFile file(path(QLatin1String(name)));
        // A file that cannot be opened, such as an error_log not yet created, adds nothing.
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(file.readAll());
    }
    return text;
}
