// PNG written a band of rows at a time: Qt's reader gives back the very pixels, whatever the bands'
// heights, with or without an alpha channel, and when the compressed rows span several chunks.

#include "platform/graphics/PngBandWriter.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Pixels no compression makes small: the compressed rows need several chunks.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so a failing row can be repeated.
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// Leaves three kinds of pixel: untouched ones with alpha 0, a rectangle at alpha 160, and an
// opaque one that partly covers it.
QImage seeThrough(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, and the rectangles don't cover all of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(2, 2), size / 2), QColor(200, 30, 90, 160));
    painter.fillRect(QRect(QPoint(size.width() / 3, size.height() / 3), size / 2), QColor(20, 130, 200));
    return image;
}

} // namespace

class TestPngBandWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsBackThePixels_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("bandRows");
        // 157 rows make 22 bands of 7 and a last one of 3.
        QTest::newRow("photo-like, bands of 7 rows") << TestDir::pattern(301, 157) << 7;
        QTest::newRow("one column, one band") << TestDir::pattern(1, 40) << 40;
        // The band is taller than the picture, so qMin cuts it to the single row there is.
        QTest::newRow("one row") << TestDir::pattern(90, 1) << 3;
        QTest::newRow("noise over several chunks") << noise(QSize(500, 400)) << 64;
        QTest::newRow("see-through") << seeThrough(QSize(64, 48)) << 5;
    }
    void readsBackThePixels()
    {
        QFETCH(QImage, picture);
        QFETCH(int, bandRows);
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        PngBandWriter png(file, picture.size(), picture.hasAlphaChannel());
        for (int top = 0; top < picture.height(); top += bandRows)
            png.write(picture.copy(0, top, picture.width(), qMin(bandRows, picture.height() - top)));
        png.finish();
        file.close();

        // Opening the buffer again puts its position back at the start, where the reader must
        // begin.
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file, "png");
        const QImage read = reader.read();
        QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
        // The reader may choose another pixel format than the source's, so both sides are
        // converted to one before the exact comparison.
        const QImage::Format format
            = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QCOMPARE(read.convertToFormat(format), picture.convertToFormat(format));
    }

    void missingRowsAreAnError()
    {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        // Ten rows are announced and four written. Only finish() may throw: an exception from
        // write() would escape the check and fail the test.
        PngBandWriter png(file, QSize(10, 10), false);
        png.write(TestDir::pattern(10, 4));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, png.finish());
    }
};

BRINDLEWICK_TEST_MAIN(TestPngBandWriter)
#include "tst_pngbandwriter.moc"
