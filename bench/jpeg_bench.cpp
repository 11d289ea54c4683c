// JPEG benchmark on photos, with bare libjpeg decodes in the same run as the baseline:
// - a pane selection (load, then paint in a 191 x 193 frame) against a bare 1/8 decode;
// - the full-size decode of the enlarged path against a bare full decode into a new buffer;
// - the 1/8 preview of a progressive file against a bare 1/8 decode of every scan, and its PSNR;
// - the memory taken while a 24 MP picture is shown in a picture control;
// - a pane selection of a 24 MP photo tagged as turned a quarter against the same photo untagged.
// Usage: jpeg_bench [photo.jpg ...]; without arguments it makes photo-like pictures of its own.

#include "bench/support/BareJpeg.h"
#include "bench/support/SyntheticPhoto.h"
#include "bench/support/Timing.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TJPEGImage.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TaggedPhoto.h"

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <malloc.h>
#include <vector>

namespace {

using namespace Timing;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes the allocator hands out: unlike the resident size, not hidden by freed memory reused.
double heapMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

long rssKb()
{
    const QByteArray status = readAll(QStringLiteral("/proc/self/status"));
    const qsizetype at = status.indexOf("VmRSS:");
    return at < 0 ? 0 : status.mid(at + 6).trimmed().split(' ').first().toLong();
}

// A pane: a frame of 191 x 193 whose layout the picture control fills.
struct Pane {
    QFrame frame;
    TImage *image = new TImage;
    Pane()
    {
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(image);
        image->setStretch(true);
        image->setAutoSize(true);
        frame.resize(191, 193);
        frame.show();
    }
};

void selectionAndFullDecode(const QStringList &photos)
{
    double selectSum = 0, bareEighthSum = 0, fullSum = 0, bareFullSum = 0;
    Pane pane;
    for (const QString &path : photos) {
        const QByteArray data = readAll(path);
        // Progressive photos take the preview path, measured apart below.
        if (JpegCodec::readHeader(data).progressive) {
            std::printf("%-60s progressive, left out\n", qPrintable(path.section(QLatin1Char('/'), -2)));
            continue;
        }
        std::vector<unsigned char> buffer;
        const double bareEighth = medianMs(5, [&] {
            const QByteArray bytes = readAll(path);
            BareJpeg::decode(&bytes, 1, &buffer);
        });
        const double select = medianMs(5, [&] {
            pane.image->picture().clear();
            pane.image->picture().loadFromFile(path);
            pane.image->grab();
        });
        const double bareFull = medianMs(3, [&] {
            std::vector<unsigned char> fresh;
            BareJpeg::decode(&data, 8, &fresh);
        });
        const double full = medianMs(3, [&] {
            TJPEGImage jpeg;
            jpeg.loadFromBytes(data);
            jpeg.fullImage();
        });
        std::printf("%-60s select %7.1f ms  bare 1/8 %7.1f ms  full %7.1f ms  bare full %7.1f ms\n",
            qPrintable(path.section(QLatin1Char('/'), -2)), select, bareEighth, full, bareFull);
        selectSum += select;
        bareEighthSum += bareEighth;
        fullSum += full;
        bareFullSum += bareFull;
    }
    std::printf("baseline photos, select-to-paint / bare 1/8 decode: %.2fx (target <= 1.5x)\n",
        selectSum / bareEighthSum);
    std::printf("baseline photos, full decode / bare full decode:    %.2fx (target <= 1.2x)\n",
        fullSum / bareFullSum);
}

void progressivePreview(const QString &photo)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    writer.write(QImage(photo));
    const QByteArray data = buffer.data();
    QImage preview;
    std::vector<unsigned char> bare;
    const double previewMs = medianMs(7, [&] { preview = JpegCodec::decode(data, 1); });
    const double bareMs = medianMs(7, [&] { BareJpeg::decode(&data, 1, &bare); });
    const QImage reference = JpegCodec::decodeAllScans(data, 1);
    std::printf(
        "progressive 1/8 preview %.1f ms, bare 1/8 decode %.1f ms: %.2f (target < 0.33), PSNR %.1f dB "
        "(target > 40)\n",
        previewMs, bareMs, previewMs / bareMs, psnr(preview, reference));
}

void memoryOf24MegapixelPicture(const QString &photo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    {
        TJPEGImage big;
        big.assign(QImage(photo).scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        big.saveToFile(path);
    }
    Pane pane;
    QApplication::processEvents();
    const long before = rssKb();
    const double heapBefore = heapMb();
    pane.image->picture().loadFromFile(path);
    pane.image->grab();
    QApplication::processEvents();
    const long after = rssKb();
    const double heapAfter = heapMb();
    std::printf(
        "24 MP picture (%lld bytes of JPEG) shown in a pane: memory growth %.1f MB allocated, %.1f MB "
        "resident (target < 25 MB)\n",
        (long long)QFileInfo(path).size(), heapAfter - heapBefore, double(after - before) / 1024.0);
}

// A phone's portrait: the pane shows it upright, decoding at the frame's small scale and turning
// only that small picture.
void turnedPhotoSelection(const QString &photo)
{
    QTemporaryDir dir;
    const QSize natural(6000, 4000);
    const QByteArray upright = JpegCodec::encode(
        QImage(photo).scaled(natural, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90);
    const QByteArray turned = TaggedPhoto::withMarkers(upright, TaggedPhoto::exifBlock(6, natural));
    const QString uprightPath = dir.filePath(QStringLiteral("upright.jpg"));
    const QString turnedPath = dir.filePath(QStringLiteral("turned.jpg"));
    QFile uprightFile(uprightPath), turnedFile(turnedPath);
    if (!uprightFile.open(QIODevice::WriteOnly) || uprightFile.write(upright) != upright.size()
        || !turnedFile.open(QIODevice::WriteOnly) || turnedFile.write(turned) != turned.size())
        return;
    uprightFile.close();
    turnedFile.close();
    Pane pane;
    const auto selectMs = [&pane](const QString &path) {
        return medianMs(9, [&] {
            pane.image->picture().clear();
            pane.image->picture().loadFromFile(path);
            pane.image->grab();
        });
    };
    // Interleaved, so that a busy moment of the machine weighs on both alike.
    std::vector<double> uprightTimes, turnedTimes;
    for (int round = 0; round < 3; ++round) {
        uprightTimes.push_back(selectMs(uprightPath));
        turnedTimes.push_back(selectMs(turnedPath));
    }
    const double uprightMs = median(uprightTimes), turnedMs = median(turnedTimes);
    std::printf("24 MP photo in a pane, select-to-paint: turned a quarter %.1f ms, untagged %.1f ms: %.2fx "
                "(target <= 1.15x)\n",
        turnedMs, uprightMs, turnedMs / uprightMs);
    const double uprightFull = medianMs(3, [&] { JpegCodec::decode(upright, 8); });
    const double turnedFull = medianMs(3, [&] { JpegCodec::decode(turned, 8); });
    std::printf("24 MP photo at full size: turned a quarter %.1f ms, untagged %.1f ms: %.2fx\n", turnedFull,
        uprightFull, turnedFull / uprightFull);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir made;
    QStringList photos = app.arguments().mid(1);
    if (photos.isEmpty())
        photos = SyntheticPhoto::writeJpegs(made.path(), 8);
    if (photos.isEmpty()) {
        std::printf("no photos found\n");
        return 1;
    }
    std::printf("%lld photos\n", (long long)photos.size());
    memoryOf24MegapixelPicture(photos.first());
    turnedPhotoSelection(photos.first());
    selectionAndFullDecode(photos);
    progressivePreview(photos.first());
    return 0;
}
