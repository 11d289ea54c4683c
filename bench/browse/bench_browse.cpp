// Holding Down through a folder of 24-megapixel photos (6000 x 4000, quality 90), in the
// preview frame and in the enlarged view of the real main window (1024 x 768): the time
// from each key to the window painted with its picture (or a later one), the key repeating
// at 10 per second, with the neighbours read ahead and without; the view once more at a
// pace where one full-size decode fits between two keys (in the view a photo shows a part
// of itself at its own size: that part is what the key paints). Keys that come while the window
// is busy are taken together before its next paint, as its event loop does. The baseline,
// measured in the same run: a bare libjpeg decode of the same files at the size shown (the
// frame's DCT scale, or the full size in the view), from bytes in memory into a buffer of
// its own. Then the same photos once more as a phone stores a portrait: the pixels as the sensor
// saw them, tagged as turned a quarter clockwise, so that they show 4000 x 6000.
//
// Last, 12-megapixel HEIC photos in the enlarged view, Down every 400 ms: the time from each key
// to the window painted with that photo's pixels, against a bare whole decode by libheif on one
// thread of the same file from bytes in memory. The photos are grids of 512 x 512 tiles, as phones
// store them (heif-enc codes the tiles, tests/support/heic_grid.py lays out the grid).
//
// Usage: bench_browse [keys [heic]] (heic: that row alone); the photos are generated in a temporary folder.

#include "app/TForm2.h"
#include "bench/support/BareJpeg.h"
#include "bench/support/PhotoWindow.h"
#include "bench/support/SyntheticPhoto.h"
#include "bench/support/Timing.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/THeifImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "tests/support/TaggedPhoto.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <vector>

namespace {

using namespace Timing;

constexpr int Photos = 16;
constexpr qint64 KeyRepeat = 100; // ms: the key repeating at 10 per second

void runEventsUntil(const QElapsedTimer &clock, qint64 ms)
{
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// The selected picture lands once its file has been read in the decode pool.
void waitForLoad(TForm2 &form)
{
    while (form.Image1->picture().loading())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct Browse {
    std::vector<double> latencies; // ms from each key's due time to the window showing it or a later one
    int paints = 0; // pictures painted (keys that came while the window was busy are taken together)
    int fromReadAhead = 0; // of which painted without a decode of their own
};

// Selects the first photo and lets the read-ahead settle (the user looks at it a moment),
// then holds Down for `keys` repeats. As in the window's event loop, keys that come while
// it is busy wait in the queue and are all taken before the next paint.
Browse holdDown(TForm2 &form, bool inView, int keys, qint64 interval)
{
    TFileListBox &list = *form.filtre_rep;
    if (form.enlargedView().box() && form.Image1->parentWidget() == form.enlargedView().box())
        form.ScrollBox1Click();
    for (int i = 0; i < list.count(); ++i)
        list.setSelected(i, false);
    list.setItemIndex(0);
    list.setSelected(0, true);
    Q_EMIT list.listChanged();
    waitForLoad(form);
    if (inView)
        form.Image1DblClick(form.Image1);
    paint(form);
    form.ReadAhead1->waitUntilIdle();
    QApplication::processEvents();

    Browse browse;
    QElapsedTimer clock;
    clock.start();
    int next = 1; // the next key to come
    int shown = 0; // the last key whose picture is painted
    while (shown < keys) {
        if (clock.elapsed() < next * interval && next <= keys) {
            runEventsUntil(clock, next * interval);
            continue;
        }
        // Every key that is due by now, then one paint.
        while (next <= keys && clock.elapsed() >= next * interval) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(&list, &press);
            ++next;
        }
        waitForLoad(form);
        paint(form);
        const double paintedAt = double(clock.nsecsElapsed()) / 1e6;
        for (int key = shown + 1; key < next; ++key)
            browse.latencies.push_back(paintedAt - double(key * interval));
        shown = next - 1;
        ++browse.paints;
        if (auto *jpeg = dynamic_cast<TJPEGImage *>(form.Image1->picture().graphic());
            jpeg && jpeg->decodeCount() == 0)
            ++browse.fromReadAhead;
    }
    return browse;
}

// Down every 400 ms through `folder`'s HEIC photos in the enlarged view: from each key to the
// window painted with its pixels.
std::vector<double> browseHeic(TForm2 &form, int keys)
{
    constexpr qint64 Interval = 400;
    TFileListBox &list = *form.filtre_rep;
    form.ReadAhead1->stop();
    form.ReadAhead1->setLimits(PictureReadAhead::defaultLimits());
    for (int i = 0; i < list.count(); ++i)
        list.setSelected(i, false);
    list.setItemIndex(0);
    list.setSelected(0, true);
    Q_EMIT list.listChanged();
    // The view opens on the picture once its file has been read.
    waitForLoad(form);
    form.Image1DblClick(form.Image1);
    const auto arrived = [&] {
        const auto *decoded = qobject_cast<const TDecodedImage *>(form.Image1->picture().graphic());
        return decoded && !decoded->pending() && !decoded->reduced();
    };
    QElapsedTimer clock;
    clock.start();
    while (!arrived() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    paint(form);
    form.ReadAhead1->waitUntilIdle();

    std::vector<double> latencies;
    clock.restart();
    for (int key = 1; key <= keys; ++key) {
        runEventsUntil(clock, key * Interval);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&list, &press);
        const double due = double(key * Interval);
        while (!arrived() && clock.elapsed() < (key + 50) * Interval)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        paint(form);
        latencies.push_back(double(clock.nsecsElapsed()) / 1e6 - due);
    }
    form.ScrollBox1Click();
    form.ReadAhead1->stop();
    return latencies;
}

// The libheif decode of `bytes` on one thread into RGB, without our budget's checks.
void bareHeifDecode(const QByteArray &bytes)
{
    heif_context *context = heif_context_alloc();
    heif_context_set_max_decoding_threads(context, 0);
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    if (heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()), nullptr)
                .code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok)
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
}

// `photo` as a HEIC grid of 512 x 512 tiles at quality 90, in `target`; `work` holds the tiles.
bool makeGridHeic(const QImage &photo, const QString &work, const QString &target)
{
    constexpr int Tile = 512;
    const int columns = (photo.width() + Tile - 1) / Tile, rows = (photo.height() + Tile - 1) / Tile;
    QDir().mkpath(work);
    QStringList arguments {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"),
        work + QStringLiteral("/tiles.heic")};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString tile
                = work + QStringLiteral("/t%1.png").arg(row * columns + column, 3, 10, QLatin1Char('0'));
            if (!photo.copy(column * Tile, row * Tile, Tile, Tile).save(tile, "PNG"))
                return false;
            arguments << tile;
        }
    }
    QProcess encoder;
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.start(QStringLiteral("heif-enc"), arguments);
    if (!encoder.waitForFinished(-1) || encoder.exitCode() != 0)
        return false;
    return QProcess::execute(QStringLiteral("python3"),
               {QStringLiteral(BRINDLEWICK_HEIC_GRID), work + QStringLiteral("/tiles.heic"), target,
                   QString::number(columns), QString::number(rows), QString::number(photo.width()),
                   QString::number(photo.height())})
        == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = qBound(2, argc > 1 ? atoi(argv[1]) : 12, Photos - 3);
    // "heic": the HEIC row alone.
    const bool heicOnly = argc > 2 && qstrcmp(argv[2], "heic") == 0;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    const QString turnedFolder = folder + QStringLiteral("/turned");
    QDir().mkpath(turnedFolder);
    std::vector<QByteArray> files;
    const QSize natural(6000, 4000);
    for (int i = 0; i < (heicOnly ? 0 : Photos); ++i) {
        files.push_back(JpegCodec::encode(SyntheticPhoto::make(i), 90));
        const QString name = QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        const QByteArray turned = TaggedPhoto::withMarkers(files.back(), TaggedPhoto::exifBlock(6, natural));
        QFile file(folder + name), turnedFile(turnedFolder + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(files.back()) != files.back().size()
            || !turnedFile.open(QIODevice::WriteOnly) || turnedFile.write(turned) != turned.size()) {
            std::printf("cannot write the photos\n");
            return 1;
        }
    }
    const auto drives = PhotoWindow::prepare(dir.path(), folder);
    TForm2 form(*drives);
    if (!PhotoWindow::show(form, folder)) {
        std::printf("the window is not shown\n");
        return 1;
    }

    double fileMb = 0;
    for (const QByteArray &file : files)
        fileMb += file.size() / 1e6 / double(files.size());
    if (!heicOnly)
        std::printf("%d photos 6000 x 4000, quality 90 (%.1f MB each), window 1024 x 768, %d keys\n", Photos,
            fileMb, keys);

    struct Run {
        bool inView;
        qint64 interval;
    };
    // Before the view takes the picture control: the size of the preview frame.
    const QSize frame = form.Image1->size();
    for (const bool turned : {false, true}) {
        if (heicOnly)
            break;
        if (turned) {
            std::printf("\nthe same photos tagged as turned a quarter clockwise (shown 4000 x 6000)\n");
            form.repert_list->setDirectory(turnedFolder);
        }
        const QSize shown = turned ? natural.transposed() : natural;
        const int previewScale = JpegCodec::scaleFor(shown, frame);
        // The view once more at a pace where one full-size decode fits between two keys.
        for (const Run run : {Run {false, KeyRepeat}, Run {true, KeyRepeat}, Run {true, 400}}) {
            const int scale = run.inView ? 8 : previewScale;
            std::vector<double> bares;
            for (int i = 0; i < 5; ++i) {
                std::vector<unsigned char> out;
                QElapsedTimer timer;
                timer.start();
                BareJpeg::decode(&files[size_t(i)], scale, &out);
                bares.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            const double bare = median(bares);
            std::printf(
                "\n%s, Down every %lld ms: bare libjpeg decode at scale %d/8: %.1f ms (median of 5)\n",
                run.inView ? "enlarged view" : "preview frame", run.interval, scale, bare);
            for (const bool ahead : {false, true}) {
                form.ReadAhead1->stop();
                form.ReadAhead1->setLimits(
                    ahead ? PictureReadAhead::defaultLimits() : PictureReadAhead::Limits {});
                const Browse browse = holdDown(form, run.inView, keys, run.interval);
                const double mid = median(browse.latencies);
                const double worst = *std::max_element(browse.latencies.begin(), browse.latencies.end());
                std::printf(
                    "  %-18s key to painted: median %.1f ms (%.2fx bare, target <= 0.3x), worst %.1f ms "
                    "(%.2fx); %d pictures painted for %d keys, %d of them from the read-ahead\n",
                    ahead ? "with read-ahead" : "without read-ahead", mid, mid / bare, worst, worst / bare,
                    browse.paints, keys, browse.fromReadAhead);
            }
        }
    }
    form.ReadAhead1->stop();

    // HEIC photos of 12 megapixels, as phones store them: grids of 512 x 512 tiles coded apart.
    // Three are made (heif-enc codes the tiles, a script of ours lays out the grid) and copied.
    const QString heicFolder = dir.filePath(QStringLiteral("heic"));
    QDir().mkpath(heicFolder);
    const int heicPhotos = keys + 2;
    std::vector<double> wholes, bares;
    for (int i = 0; i < heicPhotos; ++i) {
        const QString heic = heicFolder + QStringLiteral("/h%1.heic").arg(i, 2, 10, QLatin1Char('0'));
        if (i >= 3) {
            QFile::copy(heicFolder + QStringLiteral("/h%1.heic").arg(i % 3, 2, 10, QLatin1Char('0')), heic);
            continue;
        }
        if (!makeGridHeic(
                SyntheticPhoto::make(i, QSize(4000, 3000)), dir.filePath(QStringLiteral("tiles")), heic)) {
            std::printf("\nno HEIC photos: heif-enc or python3 is missing\n");
            return 0;
        }
        QFile file(heic);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        wholes.push_back(msOf([&] { THeifImage::decode(bytes); }));
        bares.push_back(msOf([&] { bareHeifDecode(bytes); }));
    }
    const double whole = median(wholes);
    const double bare = median(bares);
    form.repert_list->setDirectory(heicFolder);
    const std::vector<double> latencies = browseHeic(form, keys);
    const double mid = median(latencies);
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    std::printf(
        "\n%d HEIC photos 4000 x 3000 (grids of 8 x 6 tiles), enlarged view, Down every 400 ms: bare "
        "libheif decode on one thread %.1f ms, the loader's decode %.1f ms (medians of 3)\n"
        "  key to painted: median %.1f ms (%.2fx bare decode, target <= 0.3x), worst %.1f ms (%.2fx)\n",
        heicPhotos, bare, whole, mid, mid / bare, worst, worst / bare);
    std::printf("  each key (ms):");
    for (const double latency : latencies)
        std::printf(" %.0f", latency);
    std::printf("\n");
    return 0;
}
