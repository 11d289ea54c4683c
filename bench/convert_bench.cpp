// Conversion benchmark on a 24-megapixel photo, with libjpeg's own command-line tools
// run in the same process as the baseline:
// - BMP to JPEG (the bitmap's rows streamed into the encoder at quality 90, into a safely
//   written file)
//   against `cjpeg -quality 90` from the same picture as PPM;
// - JPEG to BMP (rows from the decoder into the file in bands) against `djpeg -bmp`;
// - the memory of JPEG to BMP against the full decode alone: for the photo (at most the decode
//   plus 64 MB), the photo tagged as turned a quarter (decoded whole, then written in bands), and
//   a 632-byte JPEG claiming 30000 x 30000 pixels (at most 100 MB: the output's 2.5 GiB never
//   in memory).
// - HEIC to JPEG (the whole upright picture decoded by libheif, its rows into the encoder at
//   quality 90 with the photo's markers, into a safely written file) of a 12-megapixel HEIC
//   made by heif-enc, against `heif-convert -q 90` (libheif-examples) on the same file.
// Every run is a child process of its own, so its peak memory (the kernel's high-water
// mark of resident pages) is its own; an empty child gives the floor to subtract.
// Usage: convert_bench [photo.jpg]; without an argument it makes a photo-like picture of its own.

#include "bench/support/SyntheticPhoto.h"
#include "platform/graphics/ConversionReader.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TBitmap.h"
#include "platform/sysutils/PictureFile.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "tests/support/TaggedPhoto.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int Rounds = 3;

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // user and system time: steadier than the wall clock on a busy machine
    long peakKiB = 0;
    bool ok = false;
};

// Runs `work` in a child (a forked copy, or a program when `program` is given) and measures it.
Run measure(const std::function<bool()> &work, const QStringList &program = {})
{
    QList<QByteArray> arguments;
    for (const QString &argument : program)
        arguments << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!program.isEmpty()) {
            // What a tool says of its work is not the benchmark's table.
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                ::dup2(quiet, STDOUT_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakKiB = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

Run best(const std::function<Run()> &once)
{
    Run result;
    for (int i = 0; i < Rounds; ++i) {
        const Run run = once();
        if (!run.ok)
            return run;
        if (i == 0 || run.seconds < result.seconds)
            result.seconds = run.seconds;
        if (i == 0 || run.cpuSeconds < result.cpuSeconds)
            result.cpuSeconds = run.cpuSeconds;
        result.peakKiB = std::max(result.peakKiB, run.peakKiB);
        result.ok = true;
    }
    return result;
}

bool writeWith(const QString &path, const std::function<void(QIODevice &)> &write)
{
    try {
        writeFileSafely(path, write);
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
}

// The inputs, made in a child so that this process stays small for the measured ones.
bool makeInputs(const QString &photo, const QString &folder)
{
    // A photo of the user's own when one is named, else one made here.
    QImage picture
        = (photo.isEmpty() ? SyntheticPhoto::make(0) : QImage(photo)).convertToFormat(QImage::Format_RGB888);
    if (picture.isNull())
        return false;
    picture = picture.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.save(folder + QStringLiteral("/in.ppm"), "ppm")
        && writeWith(folder + QStringLiteral("/in.bmp"), [&](QIODevice &d) { TBitmap::writeBmp(picture, d); })
        && writeWith(
            folder + QStringLiteral("/in.jpg"), [&](QIODevice &d) { JpegCodec::encodeTo(picture, d, 90); });
}

// A small JPEG whose frame header claims `size`: the decoder fills what the data lacks.
QByteArray claimingJpeg(QSize size)
{
    QByteArray data = JpegCodec::encode(QImage(16, 16, QImage::Format_RGB32), 90);
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(size.height()), data.data() + frame + 5);
    qToBigEndian(quint16(size.width()), data.data() + frame + 7);
    return data;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The peak of JPEG to BMP against the full decode of the same file alone.
void reportMemory(const char *what, const QString &jpeg, const QString &bmp, long floorKiB,
    double limitAboveDecodeMiB, double limitMiB)
{
    const Run decode = measure([&] {
        const QImage whole = JpegCodec::decode(*PictureFile::open(jpeg), 8);
        return !whole.isNull();
    });
    const Run convert = measure([&] {
        const ConversionReader::JpegSource picture(jpeg);
        return writeWith(bmp, [&](QIODevice &d) { picture.writeBmp(d); });
    });
    QFile::remove(bmp);
    if (!decode.ok || !convert.ok) {
        std::printf("%-28s a run failed\n", what);
        return;
    }
    const double decodeMiB = double(decode.peakKiB - floorKiB) / 1024.0;
    const double convertMiB = double(convert.peakKiB - floorKiB) / 1024.0;
    const double limit = limitMiB > 0 ? limitMiB : decodeMiB + limitAboveDecodeMiB;
    std::printf(
        "%-28s JPEG to BMP %6.0f MiB peak in %.1f s | full decode alone %6.0f MiB | limit %.0f MiB: %s\n",
        what, convertMiB, convert.seconds, decodeMiB, limit, convertMiB <= limit ? "within" : "BEYOND");
}

void report(const char *what, const Run &ours, const Run &baseline, long floorKiB)
{
    const double pictureMiB = double(Width) * Height * 3 / (1024.0 * 1024.0);
    std::printf(
        "%-12s ours %.3f s (cpu %.3f s), %3.0f MiB peak | baseline %.3f s (cpu %.3f s), %3.0f MiB peak | "
        "ratio %.2f (cpu %.2f); one 24-bit picture is %.0f MiB\n",
        what, ours.seconds, ours.cpuSeconds, double(ours.peakKiB - floorKiB) / 1024.0, baseline.seconds,
        baseline.cpuSeconds, double(baseline.peakKiB - floorKiB) / 1024.0, ours.seconds / baseline.seconds,
        ours.cpuSeconds / baseline.cpuSeconds, pictureMiB);
}

// HEIC to JPEG as the conversion writes it, against libheif's own converter.
void reportHeic(const QString &dir, long floorKiB)
{
    const QString png = dir + QStringLiteral("/heic.png");
    const QString heic = dir + QStringLiteral("/in.heic");
    const QStringList encode = {QStringLiteral("heif-enc"), QStringLiteral("-q"), QStringLiteral("90"),
        QStringLiteral("-o"), heic, png};
    if (!measure([&] { return SyntheticPhoto::make(7, QSize(4000, 3000)).save(png, "PNG"); }).ok
        || !measure({}, encode).ok) {
        std::printf("HEIC to JPEG: no HEIC made (is libheif-examples installed?)\n");
        return;
    }
    const Run ours = best([&] {
        return measure([&] {
            const DecodedPicture picture = DecodedPictures::readFile(heic);
            const QImage rgb = picture.image.convertToFormat(QImage::Format_RGB32);
            return writeWith(dir + QStringLiteral("/heic-out.jpg"), [&](QIODevice &device) {
                JpegCodec::encodeBands(
                    rgb.size(), QImage::Format_RGB32, 256,
                    [&](int top, int count, const uchar **rows) {
                        for (int i = 0; i < count; ++i)
                            rows[i] = rgb.constScanLine(top + i);
                    },
                    device, 90, picture.carried);
            });
        });
    });
    const Run theirs = best([&] {
        return measure({},
            {QStringLiteral("heif-convert"), QStringLiteral("-q"), QStringLiteral("90"), heic,
                dir + QStringLiteral("/heic-base.jpg")});
    });
    if (!ours.ok || !theirs.ok) {
        std::printf("HEIC to JPEG: a run failed\n");
        return;
    }
    std::printf(
        "%-12s ours %.3f s (cpu %.3f s), %3.0f MiB peak | heif-convert %.3f s (cpu %.3f s), %3.0f MiB "
        "peak | ratio %.2f (cpu %.2f); 4000 x 3000\n",
        "HEIC to JPEG", ours.seconds, ours.cpuSeconds, double(ours.peakKiB - floorKiB) / 1024.0,
        theirs.seconds, theirs.cpuSeconds, double(theirs.peakKiB - floorKiB) / 1024.0,
        ours.seconds / theirs.seconds, ours.cpuSeconds / theirs.cpuSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no photo to start from\n");
        return 1;
    }
    const QString dir = folder.path();
    if (!measure([&] { return makeInputs(photo, dir); }).ok) {
        std::fprintf(stderr, "cannot make the inputs\n");
        return 1;
    }
    const long floorKiB = measure([] { return true; }).peakKiB;

    const QString jpegOut = dir + QStringLiteral("/out.jpg");
    const QString bmpOut = dir + QStringLiteral("/out.bmp");
    const Run toJpeg = best([&] {
        return measure([&] {
            const ConversionReader::BitmapSource picture(dir + QStringLiteral("/in.bmp"));
            return writeWith(jpegOut, [&](QIODevice &d) { picture.writeJpeg(d, 90); });
        });
    });
    const Run cjpeg = best([&] {
        return measure({},
            {QStringLiteral("cjpeg"), QStringLiteral("-quality"), QStringLiteral("90"),
                QStringLiteral("-outfile"), dir + QStringLiteral("/base.jpg"),
                dir + QStringLiteral("/in.ppm")});
    });
    const Run toBmp = best([&] {
        return measure([&] {
            const ConversionReader::JpegSource picture(dir + QStringLiteral("/in.jpg"));
            return writeWith(bmpOut, [&](QIODevice &d) { picture.writeBmp(d); });
        });
    });
    const Run djpeg = best([&] {
        return measure({},
            {QStringLiteral("djpeg"), QStringLiteral("-bmp"), QStringLiteral("-outfile"),
                dir + QStringLiteral("/base.bmp"), dir + QStringLiteral("/in.jpg")});
    });
    if (!toJpeg.ok || !cjpeg.ok || !toBmp.ok || !djpeg.ok) {
        std::fprintf(stderr, "a run failed (is libjpeg-turbo-progs installed?)\n");
        return 1;
    }
    std::printf("%d x %d from %s, best of %d, peaks above an empty child's %ld KiB\n", Width, Height,
        qPrintable(photo.isEmpty() ? QStringLiteral("a photo-like picture") : photo), Rounds, floorKiB);
    report("BMP to JPEG", toJpeg, cjpeg, floorKiB);
    report("JPEG to BMP", toBmp, djpeg, floorKiB);
    reportHeic(dir, floorKiB);
    // The same bytes as libjpeg's own tool, whatever the route.
    QFile ours(bmpOut), theirs(dir + QStringLiteral("/base.bmp"));
    ours.open(QIODevice::ReadOnly);
    theirs.open(QIODevice::ReadOnly);
    std::printf("JPEG to BMP pixels equal to djpeg's: %s\n",
        ours.readAll().mid(54) == theirs.readAll().mid(54) ? "yes" : "no");
    // Streamed from the file, the JPEG is the one the whole picture gives.
    QFile streamed(jpegOut);
    streamed.open(QIODevice::ReadOnly);
    std::printf("BMP to JPEG bytes equal to the whole picture's: %s\n",
        streamed.readAll() == JpegCodec::encode(QImage(dir + QStringLiteral("/in.bmp"), "bmp"), 90) ? "yes"
                                                                                                    : "no");

    QFile photoFile(dir + QStringLiteral("/in.jpg"));
    photoFile.open(QIODevice::ReadOnly);
    const QByteArray photoBytes = photoFile.readAll();
    const QString turned = dir + QStringLiteral("/turned.jpg");
    const QString claim = dir + QStringLiteral("/claim.jpg");
    const QByteArray claimBytes = claimingJpeg(QSize(30000, 30000));
    if (!writeBytes(
            turned, TaggedPhoto::withMarkers(photoBytes, TaggedPhoto::exifBlock(6, QSize(Width, Height))))
        || !writeBytes(claim, claimBytes)) {
        std::fprintf(stderr, "cannot write the inputs\n");
        return 1;
    }
    std::printf("\nmemory, peaks above an empty child's:\n");
    reportMemory("photo", dir + QStringLiteral("/in.jpg"), bmpOut, floorKiB, 64, 0);
    reportMemory("photo turned a quarter", turned, bmpOut, floorKiB, 64, 0);
    reportMemory(qPrintable(QStringLiteral("%1-byte 30000 x 30000 claim").arg(claimBytes.size())), claim,
        bmpOut, floorKiB, 0, 100);
    return 0;
}
