// A JPEG file written as a BMP file band by band: the bytes the whole decoded picture gives,
// upright for a turned photo, the file's checks made before any work, progress told between
// bands and a stop that leaves nothing behind.

#include "platform/graphics/ConversionReader.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "tests/support/ExpectError.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImageWriter>
#include <QTest>
#include <QtEndian>
#include <optional>

namespace {

using namespace TestFiles;

// What the conversion wrote before it went in bands: the whole picture decoded, then written.
QByteArray wholePictureBmp(const QString &path)
{
    TJPEGImage jpeg;
    jpeg.loadFromFile(path);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TBitmap::writeBmp(jpeg.fullImage(), buffer);
    return buffer.data();
}

QByteArray progressiveJpeg(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return buffer.data();
}

// Records what the work tells, and asks it to stop once `stopAfter` bands are done.
class RecordingProgress final : public JobProgress {
public:
    explicit RecordingProgress(int stopAfter = -1)
        : m_stopAfter(stopAfter)
    { }
    void beginFile(int, const QString &) override { }
    void bytesDone(qint64 done, qint64 total) override { reports.append({done, total}); }
    bool cancelled() const override { return m_stopAfter >= 0 && reports.size() >= m_stopAfter; }
    void onWindowThread(const std::function<void()> &call) override { call(); }

    QList<std::pair<qint64, qint64>> reports;

private:
    int m_stopAfter;
};

// A JPEG whose frame header claims `size`, its data running out after the first blocks.
QByteArray claimingJpeg(QSize size)
{
    QByteArray data = JpegCodec::encode(TestDir::pattern(16, 16));
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(size.height()), data.data() + frame + 5);
    qToBigEndian(quint16(size.width()), data.data() + frame + 7);
    return data;
}

} // namespace

class TestConversionReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameBytesAsTheWholePicture_data()
    {
        QTest::addColumn<QString>("path");
        const QString made = m_dir.makeDir(QStringLiteral("made"));
        const auto make = [&](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << m_dir.makeFile(QStringLiteral("made/") + QLatin1String(name), bytes);
        };
        make("odd width, padded rows", JpegCodec::encode(TestDir::pattern(333, 211)));
        make("one pixel", JpegCodec::encode(TestDir::pattern(1, 1)));
        make("rows in many bands", JpegCodec::encode(TestDir::pattern(7001, 150)));
        make("progressive", progressiveJpeg(TestDir::pattern(640, 480)));
        const QByteArray whole = JpegCodec::encode(TestDir::pattern(256, 256));
        make("cut short", whole.left(whole.size() / 2));
        for (int orientation = 2; orientation <= 8; ++orientation)
            make(qPrintable(QStringLiteral("turned %1").arg(orientation)),
                TaggedPhoto::photo({304, 200}, orientation));
        // The public pictures: grey, CMYK, odd sizes and samplings, profiles in chunks.
        QDirIterator corpus(TestMain::pictureCorpus() + QStringLiteral("/jpeg/valid"), QDir::Files);
        while (corpus.hasNext()) {
            const QString path = corpus.next();
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
        }
    }

    // Byte for byte what the whole decoded picture gives, written as a BMP, for every kind of
    // JPEG; upright for a turned photo, as the picture class shows it.
    void sameBytesAsTheWholePicture()
    {
        QFETCH(QString, path);
        const QString out = m_dir.path(QStringLiteral("out.bmp"));
        const ConversionReader::JpegSource source(path);
        RecordingProgress progress;
        writeFileSafely(out, [&](QIODevice &device) { source.writeBmp(device, progress); });
        QCOMPARE(contents(out), wholePictureBmp(path));
        QVERIFY(!progress.reports.isEmpty());
        QCOMPARE(progress.reports.last(),
            std::make_pair(qint64(source.size().height()), qint64(source.size().height())));
    }

    void turnedPhotoIsWrittenUpright_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }

    // The BMP file, which has no orientation of its own, holds the upright picture.
    void turnedPhotoIsWrittenUpright()
    {
        QFETCH(int, orientation);
        const QSize stored(304, 200);
        const QString path
            = m_dir.makeFile(QStringLiteral("turned.jpg"), TaggedPhoto::photo(stored, orientation));
        const QString out = m_dir.path(QStringLiteral("turned.bmp"));
        const ConversionReader::JpegSource source(path);
        writeFileSafely(out, [&](QIODevice &device) { source.writeBmp(device); });
        const QImage written(out, "bmp");
        QCOMPARE(written.size(), orientation >= 5 ? stored.transposed() : stored);
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
        const int left = written.width() / 8, right = written.width() * 7 / 8;
        const int top = written.height() / 8, bottom = written.height() * 7 / 8;
        const auto near = [&](int x, int y, QColor colour) {
            const QRgb pixel = written.pixel(x, y);
            return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
                && qAbs(qBlue(pixel) - colour.blue()) < 40;
        };
        QVERIFY(near(left, top, corners.topLeft));
        QVERIFY(near(right, top, corners.topRight));
        QVERIFY(near(left, bottom, corners.bottomLeft));
        QVERIFY(near(right, bottom, corners.bottomRight));
    }

    void refusedBeforeAnyWork_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("damaged header") << QByteArray("no JPEG here") << QStringLiteral("Erreur JPEG #");
        QTest::newRow("beyond a BMP file's 4 GiB")
            << claimingJpeg(QSize(65000, 30000)) << QStringLiteral("dépasser 4 Go");
        // A turned photo is measured upright, the way it is written.
        QTest::newRow("beyond 4 GiB, turned") << TaggedPhoto::withMarkers(
            claimingJpeg(QSize(30000, 65000)), TaggedPhoto::exifBlock(6, QSize(30000, 65000)))
                                              << QStringLiteral("dépasser 4 Go");
    }

    // A file that cannot be written is refused when it is opened, before a name is asked.
    void refusedBeforeAnyWork()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString path = m_dir.makeFile(QStringLiteral("refused.jpg"), bytes);
        const auto error = errorFrom<Exception>([&] { ConversionReader::JpegSource source(path); });
        QVERIFY(error);
        QVERIFY2(error->message().contains(expected), qPrintable(error->message()));
    }

    // A picture whose pixels are beyond the memory budget is refused with the budget's text,
    // also where the bands would not need them all.
    void beyondTheBudgetIsRefused()
    {
        const QSize size(30000, 30000);
        if (PictureBudget::fits(size, 3))
            QSKIP("this machine's budget holds a 30000 x 30000 picture");
        const QString path = m_dir.makeFile(QStringLiteral("huge.jpg"), claimingJpeg(size));
        const auto error = errorFrom<EJPEG>([&] { ConversionReader::JpegSource source(path); });
        QVERIFY(error);
        QCOMPARE(error->message(), PictureBudget::tooLargeText(size));
    }

    void stopBetweenBandsLeavesNothing_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("rows in bands") << 1;
        QTest::newRow("turned, whole first") << 6;
    }

    // "Annuler" between two bands: the work stops there and no file is left, under the name or
    // beside it.
    void stopBetweenBandsLeavesNothing()
    {
        QFETCH(int, orientation);
        const QString folder = m_dir.makeDir(QStringLiteral("stopped%1").arg(orientation));
        const QString path
            = m_dir.makeFile(QStringLiteral("large.jpg"), TaggedPhoto::photo({4000, 600}, orientation));
        const ConversionReader::JpegSource source(path);
        RecordingProgress progress(2);
        const auto error = errorFrom<EAbort>([&] {
            writeFileSafely(folder + QStringLiteral("/large.bmp"),
                [&](QIODevice &device) { source.writeBmp(device, progress); });
        });
        QVERIFY(error);
        QCOMPARE(progress.reports.size(), 2);
        QVERIFY(progress.reports.last().first < progress.reports.last().second);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

private:
    TestDir m_dir;
};

BRINDLEWICK_TEST_MAIN(TestConversionReader)

#include "tst_conversionreader.moc"
