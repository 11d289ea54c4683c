// Memory of the long picture commands that work in bands or tiles, each case in a process of its
// own (this program started again with the case's name) so that its peak is its own: the growth
// of the kernel's high-water mark of resident pages (VmHWM) over what the process held when the
// case began. Beside them in the same run, the baselines they are held to:
// - a 24-megapixel photo (6000 x 4000 JPEG): decoded whole at full size; save with this size at
//   3x (18000 x 12000) drawn whole into one image, as before; then save with this size in bands,
//   printing at scale 1 in bands, Print Form in tiles of a window showing it at 3x and the
//   wallpaper from the photo as a bitmap (stored as PNG): each at most the decode + 64 MB;
// - a JPEG of a few hundred bytes claiming 30000 x 30000: its header read, as the baseline; then
//   save with this size, printing, Print Form and the wallpaper: each at most 100 MB.
// Usage: bench_bands [case]; without a case it runs them all and prints a table.

#include "bench/support/SyntheticPhoto.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/Wallpaper.h"
#include "platform/graphics/BandedPictureWriter.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TPicture.h"
#include "platform/jobs/JobProgress.h"
#include "platform/printers/FormPrinting.h"
#include "platform/printers/PicturePrinting.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr double BandAllowanceMb = 64;
constexpr double ClaimLimitMb = 100;

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// A JPEG of 16 x 16 pixels whose frame header claims `claimed`.
QByteArray jpegClaiming(QSize claimed)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray data = JpegCodec::encode(image);
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(claimed.height()), data.data() + frame + 5);
    qToBigEndian(quint16(claimed.width()), data.data() + frame + 7);
    return data;
}

// The pictures every case reads, made once by the parent.
void makePictures(const QString &folder)
{
    const QImage photo = SyntheticPhoto::make(1);
    QFile jpeg(folder + QStringLiteral("/photo.jpg"));
    if (jpeg.open(QIODevice::WriteOnly))
        jpeg.write(JpegCodec::encode(photo, 90));
    PictureWriter::save(photo, folder + QStringLiteral("/photo.bmp"));
    QFile claim(folder + QStringLiteral("/claim.jpg"));
    if (claim.open(QIODevice::WriteOnly))
        claim.write(jpegClaiming(QSize(30000, 30000)));
}

// A picture control showing `file` stretched to `shown`, as the enlarged view zooms it.
struct Shown {
    TImage image;
    Shown(const QString &file, QSize shown)
    {
        image.picture().loadFromFile(file);
        image.setStretch(true);
        image.resize(shown);
    }
};

QSize zoomed(const QString &file, int zoom)
{
    TPicture picture;
    picture.loadFromFile(file);
    return {picture.width() * zoom, picture.height() * zoom};
}

void saveInBands(const QString &folder, const QString &file, int zoom)
{
    Shown shown(folder + file, zoomed(folder + file, zoom));
    NoProgress progress;
    BandedPictureWriter::save(
        shown.image.drawing(), shown.image.size(), folder + QStringLiteral("/saved.jpg"), progress);
}

void printInBands(const QString &folder, const QString &file)
{
    TPicture picture;
    picture.loadFromFile(folder + file);
    Printers printers(QStringList {}, true);
    printers.setPdfOutputFile(folder + QStringLiteral("/printed.pdf"));
    const QRect printable(0, 0, printers.pageWidth(), printers.pageHeight());
    const QRect target(10, 10, picture.width(), picture.height()); // the preview's scale 1
    printers.beginDoc();
    NoProgress progress;
    PicturePrinting::drawInBands(printers.canvas(),
        PictureDrawing::of(*picture.graphic(), QRectF(target), false, true), printable, progress);
    printers.endDoc();
}

void printForm(const QString &folder, const QString &file, int zoom)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shown = new TImage;
    shown->picture().loadFromFile(folder + file);
    shown->setStretch(true);
    layout->addWidget(shown);
    window.resize(zoomed(folder + file, zoom));
    window.show();
    Printers printers(QStringList {}, true);
    printers.setPdfOutputFile(folder + QStringLiteral("/form.pdf"));
    FormPrinting::printClientArea(window, printers);
}

// A row whose work did not happen as it should: reported as a failure, never as a pass.
struct NotRun {
    QString why;
};

// The wallpaper through a desktop whose tool runs here: GNOME's gsettings, on a settings file
// of the run's own, so that the row measures the whole of it, the desktop's answer included.
// Either picture must end shown: a row whose desktop was not told did not run.
void wallpaper(const QString &folder, const QString &file)
{
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    if (!Wallpaper::set(folder + file))
        throw NotRun {QStringLiteral("the desktop was not told (the log says why)")};
}

struct Case {
    const char *name;
    const char *baseline; // the case it is held to; null for a baseline
    std::function<void(const QString &folder)> run;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"photo: decoded whole (baseline)", nullptr,
            [](const QString &f) {
                TPicture picture;
                picture.loadFromFile(f + QStringLiteral("/photo.jpg"));
                (void)picture.graphic()->toImage();
            }},
        {"photo 3x: save with this size drawn whole, as before", nullptr,
            [](const QString &f) {
                Shown shown(f + QStringLiteral("/photo.jpg"), QSize(18000, 12000));
                QImage whole(shown.image.size(), QImage::Format_RGB32);
                whole.fill(Qt::white);
                QPainter painter(&whole);
                shown.image.drawPicture(painter);
                painter.end();
                PictureWriter::save(whole, f + QStringLiteral("/whole.jpg"));
            }},
        {"photo 3x: save with this size in bands", "photo: decoded whole (baseline)",
            [](const QString &f) { saveInBands(f, QStringLiteral("/photo.jpg"), 3); }},
        {"photo: print in bands", "photo: decoded whole (baseline)",
            [](const QString &f) { printInBands(f, QStringLiteral("/photo.jpg")); }},
        {"photo 3x: Print Form in tiles", "photo: decoded whole (baseline)",
            [](const QString &f) { printForm(f, QStringLiteral("/photo.jpg"), 3); }},
        {"photo as bitmap: wallpaper (PNG)", "photo: decoded whole (baseline)",
            [](const QString &f) { wallpaper(f, QStringLiteral("/photo.bmp")); }},
        {"claim: header read (baseline)", nullptr,
            [](const QString &f) {
                TPicture picture;
                picture.loadFromFile(f + QStringLiteral("/claim.jpg"));
            }},
        {"claim: save with this size in bands", "claim: header read (baseline)",
            [](const QString &f) { saveInBands(f, QStringLiteral("/claim.jpg"), 1); }},
        {"claim: print in bands", "claim: header read (baseline)",
            [](const QString &f) { printInBands(f, QStringLiteral("/claim.jpg")); }},
        {"claim: Print Form in tiles", "claim: header read (baseline)",
            [](const QString &f) { printForm(f, QStringLiteral("/claim.jpg"), 1); }},
        {"claim: wallpaper", "claim: header read (baseline)",
            [](const QString &f) { wallpaper(f, QStringLiteral("/claim.jpg")); }},
    };
    return all;
}

// In the child: runs the case and prints "<growth kB> <ms> <outcome>".
int runCase(const QString &name, const QString &folder)
{
    for (const Case &c : cases()) {
        if (name != QLatin1String(c.name))
            continue;
        const long start = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        QString outcome = QStringLiteral("ok");
        try {
            c.run(folder);
        } catch (const Exception &error) {
            outcome = QStringLiteral("ERROR ") + error.message();
        } catch (const NotRun &failure) {
            outcome = QStringLiteral("NOT RUN ") + failure.why;
        }
        std::printf("%ld %.0f %s\n", statusKb("VmHWM:") - start, double(timer.nsecsElapsed()) / 1e6,
            qPrintable(outcome));
        return 0;
    }
    return 2;
}

struct Result {
    double growthMb = -1;
    double seconds = 0;
    QString outcome;
};

Result launch(const QString &name, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), name, folder});
    child.waitForFinished(1800000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 3)
        return {-1, 0, QStringLiteral("child failed")};
    return {fields[0].toDouble() / 1024.0, fields[1].toDouble() / 1000.0,
        QString::fromUtf8(fields.mid(2).join(' '))};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--case"))
        return runCase(arguments[2], arguments[3]);

    QTemporaryDir dir;
    makePictures(dir.path());
    const QString only = arguments.value(1);
    std::map<QString, double> growth;
    int failures = 0;
    std::printf("case\tpeak growth (MB)\ts\tlimit (MB)\tresult\n");
    for (const Case &c : cases()) {
        const bool isBaseline = !c.baseline;
        if (!only.isEmpty() && !isBaseline && only != QLatin1String(c.name))
            continue;
        const Result result = launch(QLatin1String(c.name), dir.path());
        growth[QLatin1String(c.name)] = result.growthMb;
        QString limit = QStringLiteral("-");
        bool within = true;
        if (!isBaseline) {
            const bool claim = QLatin1String(c.name).startsWith(QLatin1String("claim"));
            const double most = claim ? ClaimLimitMb : growth[QLatin1String(c.baseline)] + BandAllowanceMb;
            limit = QString::number(most, 'f', 0);
            within = result.growthMb >= 0 && result.growthMb <= most;
        }
        // A case that did not run, or whose child died, measured nothing: a failure, baselines too.
        if (result.growthMb < 0 || result.outcome.startsWith(QLatin1String("NOT RUN"))
            || result.outcome == QLatin1String("child failed"))
            within = false;
        failures += within ? 0 : 1;
        std::printf("%s\t%.1f\t%.1f\t%s\t%s%s\n", c.name, result.growthMb, result.seconds, qPrintable(limit),
            qPrintable(result.outcome), within ? "" : " (FAILED)");
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
