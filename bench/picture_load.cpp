// picture_load: loads each file named on the command line through the picture loader
// and prints one tab-separated line per file: the path, then WIDTHxHEIGHT, the
// milliseconds and the peak memory growth in MB, or ERROR and the text the error box
// would show. Exits 1 when any file was refused.
//
// picture_load --memory: the pictures that claim more than they hold, each shown in a
// pane's frame at its natural size (centred, cut off) and stretched, beside a baseline
// of a small picture that is what it claims, each case in a process of its own so that
// its peak memory is its own.

#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TPicture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QSize paneFrame(191, 193);

// The peak resident size of this process so far, in kB.
long peakKb()
{
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads and draws once into a pane's frame, as a selection does: stretched over the frame,
// or at the natural size, centred.
void loadAndDraw(const QString &path, bool stretched, QSize *natural)
{
    TPicture picture;
    picture.loadFromFile(path);
    QImage frame(paneFrame, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    const QSize size(picture.width(), picture.height());
    const QRectF target = stretched
        ? QRectF(frame.rect())
        : QRectF(QPointF((paneFrame.width() - size.width()) / 2, (paneFrame.height() - size.height()) / 2),
            QSizeF(size));
    if (picture.graphic())
        picture.graphic()->draw(painter, target, true);
    *natural = size;
}

QString loadOne(const QString &path)
{
    const long before = peakKb();
    QElapsedTimer timer;
    timer.start();
    QSize size;
    loadAndDraw(path, true, &size);
    return QStringLiteral("%1x%2\t%3 ms\t%4 MB")
        .arg(size.width())
        .arg(size.height())
        .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 2)
        .arg(double(peakKb() - before) / 1024.0, 0, 'f', 1);
}

struct CaseResult {
    double peakGrowthMb = 0;
    double ms = 0;
    QString outcome;
};

// One case in a child process: its peak resident size less what it held when it began.
CaseResult runCase(const QString &path, bool stretched)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {0, 0, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        QString outcome;
        QElapsedTimer timer;
        timer.start();
        const long start = peakKb();
        try {
            QSize size;
            loadAndDraw(path, stretched, &size);
            outcome = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        } catch (const Exception &error) {
            outcome = QStringLiteral("ERROR ") + error.message();
        }
        const QByteArray line = QStringLiteral("%1\t%2\t%3")
                                    .arg(start)
                                    .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                    .arg(outcome)
                                    .toUtf8();
        (void)!::write(pipeFds[1], line.constData(), size_t(line.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray reply;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        reply.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage { };
    ::wait4(child, &status, 0, &usage);
    const QList<QByteArray> fields = reply.split('\t');
    if (fields.size() < 3)
        return {0, 0, QStringLiteral("child failed")};
    return {double(usage.ru_maxrss - fields[0].toLong()) / 1024.0, fields[1].toDouble(),
        QString::fromUtf8(fields[2])};
}

// A JPEG of `real` pixels whose frame header claims `claimed`.
QByteArray jpegClaiming(QSize real, QSize claimed)
{
    QImage image(real, QImage::Format_RGB32);
    for (int y = 0; y < real.height(); ++y)
        for (int x = 0; x < real.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / real.width(), y * 255 / real.height(), 128));
    QByteArray data = JpegCodec::encode(image);
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(claimed.height()), data.data() + frame + 5);
    qToBigEndian(quint16(claimed.width()), data.data() + frame + 7);
    return data;
}

int memoryBench(QTextStream &out)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes, qint64 size) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        if (size > bytes.size())
            file.resize(size); // the rest is a hole: no disk, no time
        return file.fileName();
    };
    const QByteArray small = jpegClaiming(QSize(16, 16), QSize(16, 16));
    const QByteArray claim = jpegClaiming(QSize(16, 16), QSize(30000, 30000));
    struct Case {
        QString name;
        QString path;
    };
    const QList<Case> cases = {
        {QStringLiteral("baseline: %1-byte JPEG of 16 x 16").arg(small.size()), write("small.jpg", small, 0)},
        {QStringLiteral("%1-byte JPEG claiming 30000 x 30000").arg(claim.size()),
            write("claim.jpg", claim, 0)},
        {QStringLiteral("16 x 16 JPEG, then 4 GB of hole"), write("sparse.jpg", small, qint64(4) << 30)},
    };
    out << "case\tshown\tpeak growth (MB)\tms\tresult\n";
    for (const Case &c : cases) {
        for (const bool stretched : {false, true}) {
            const CaseResult result = runCase(c.path, stretched);
            out << c.name << '\t' << (stretched ? "stretched" : "natural size") << '\t'
                << QString::number(result.peakGrowthMb, 'f', 1) << '\t' << QString::number(result.ms, 'f', 1)
                << '\t' << result.outcome << '\n';
            out.flush();
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    int status = 0;
    const QStringList arguments = app.arguments().mid(1);
    if (arguments == QStringList {QStringLiteral("--memory")})
        return memoryBench(out);
    for (const QString &path : arguments) {
        QString result;
        try {
            result = loadOne(path);
        } catch (const Exception &error) {
            result = QStringLiteral("ERROR\t") + ErrorBox::boxText(error.message());
            status = 1;
        } catch (const std::exception &error) {
            result = QStringLiteral("ERROR\t") + ErrorBox::boxText(QString::fromLocal8Bit(error.what()));
            status = 1;
        }
        out << path << '\t' << result << '\n';
        out.flush();
    }
    return status;
}
