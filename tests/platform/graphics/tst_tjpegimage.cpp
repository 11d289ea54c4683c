// The JPEG picture: the scale chosen for a target, one decode per picture, only the part
// that shows decoded, full-size decoding within the memory budget, the encoder's
// settings, colour conversion, files cut short, the 1/8 preview of progressive files, the
// metadata segments a header keeps, and draws that fail.

#include "platform/graphics/DeferredDecodes.h"
#include "platform/graphics/ExifData.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"
#include "tests/support/ExpectError.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <cmath>

class TJPEGImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaleChoice_data();
    void scaleChoice();
    void loadReadsOnlyTheHeader();
    void drawDecodesOnce();
    void doubleLoadDecodesOnce();
    void fullImage();
    void unstretchedDrawDecodesOnlyWhatShows_data();
    void unstretchedDrawDecodesOnlyWhatShows();
    void movedPictureDecodesItsWholeOnce();
    void hugeClaimShowsWithinLittleMemory();
    void fullSizeBeyondTheBudgetIsRefused();
    void hundredMegapixelsOpenAtFullSize();
    void encoderSettings();
    void saveRoundTrip();
    void saveRefusesReadOnlyFile();
    void greyBecomesRgb();
    void cmykBecomesRgb();
    void truncatedFileShowsWhatWasRead();
    void progressivePreviewStopsAfterDcScans();
    void turnedPhotoDecodesUpright_data();
    void turnedPhotoDecodesUpright();
    void turnedPhotoPreviewDecodesItsScaleOnly();
    void damagedExifReadsUpright_data();
    void damagedExifReadsUpright();
    void carriedMarkersAreThePhotos();
    void headerKeepsOnlyTheSegmentsItReads_data();
    void headerKeepsOnlyTheSegmentsItReads();
    void profileOfMoreChunksThanTheFormatNumbersIsNotCarried();
    void drawThatFailsSaysSoOnce();
    void deferredPartThatFailsHandsOverItsError();

private:
    static QImage drawInto(const TGraphic &graphic, QSize size);
    TestDir m_dir;
};

QImage TJPEGImageTest::drawInto(const TGraphic &graphic, QSize size)
{
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    graphic.draw(painter, QRectF(target.rect()), false);
    return target;
}

namespace {

QByteArray encodeWithQt(const QImage &image, bool progressive)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(90);
    writer.write(image);
    return buffer.data();
}

int maxChannelDifference(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// A small JPEG whose frame header claims `size`: the data runs out after the first blocks,
// and the decoder fills the rest.
QByteArray claimingJpeg(QSize size)
{
    QByteArray data = JpegCodec::encode(TestDir::pattern(16, 16));
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(size.height()), data.data() + frame + 5);
    qToBigEndian(quint16(size.width()), data.data() + frame + 7);
    return data;
}

// A JPEG whose header reads and whose scan names Huffman tables that the file does not define:
// every decode fails, with the library's error.
QByteArray undecodableJpeg()
{
    QByteArray data = JpegCodec::encode(TestDir::pattern(64, 48));
    const qsizetype scan = data.indexOf(QByteArray("\xff\xda", 2));
    data[scan + 6] = char(0x33); // the first component's tables
    return data;
}

// Where a picture control draws a picture at its natural size, centred.
QRectF centred(QSize natural, QSize control)
{
    return QRectF(QPointF((control.width() - natural.width()) / 2, (control.height() - natural.height()) / 2),
        QSizeF(natural));
}

} // namespace

void TJPEGImageTest::scaleChoice_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("scale");
    QTest::newRow("one eighth exactly") << QSize(800, 600) << QSize(100, 75) << 1;
    QTest::newRow("one pixel more") << QSize(800, 600) << QSize(101, 75) << 2;
    QTest::newRow("height decides") << QSize(800, 600) << QSize(10, 226) << 4;
    QTest::newRow("pane frame") << QSize(4000, 3000) << QSize(191, 193) << 1;
    QTest::newRow("natural size") << QSize(800, 600) << QSize(800, 600) << 8;
    QTest::newRow("enlarged beyond") << QSize(800, 600) << QSize(1600, 1200) << 8;
    QTest::newRow("rounded up side") << QSize(801, 9) << QSize(101, 2) << 1;
    QTest::newRow("empty target") << QSize(800, 600) << QSize(0, 0) << 1;
}

void TJPEGImageTest::scaleChoice()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, target);
    QFETCH(int, scale);
    QCOMPARE(JpegCodec::scaleFor(natural, target), scale);
}

void TJPEGImageTest::loadReadsOnlyTheHeader()
{
    TJPEGImage made;
    made.assign(TestDir::pattern(800, 600));
    TJPEGImage jpeg;
    jpeg.loadFromBytes(made.data());
    QCOMPARE(jpeg.width(), 800);
    QCOMPARE(jpeg.height(), 600);
    QCOMPARE(jpeg.decodeCount(), 0);
}

void TJPEGImageTest::drawDecodesOnce()
{
    TJPEGImage jpeg;
    jpeg.assign(TestDir::pattern(800, 600));
    drawInto(jpeg, QSize(191, 193));
    QCOMPARE(jpeg.decodeCount(), 1);
    QCOMPARE(jpeg.decodedScale(), 3); // 300 x 225 covers 191 x 193
    drawInto(jpeg, QSize(191, 193));
    drawInto(jpeg, QSize(50, 50)); // a smaller target uses the kept picture
    QCOMPARE(jpeg.decodeCount(), 1);
    drawInto(jpeg, QSize(400, 300));
    QCOMPARE(jpeg.decodeCount(), 2);
    QCOMPARE(jpeg.decodedScale(), 4);
}

void TJPEGImageTest::doubleLoadDecodesOnce()
{
    TJPEGImage made;
    made.assign(TestDir::pattern(640, 480));
    const QString path = m_dir.makeFile(QStringLiteral("twice.jpg"), made.data());
    // A click that moves the focus mark loads the file twice before the frame repaints.
    TPicture picture;
    picture.loadFromFile(path);
    picture.loadFromFile(path);
    auto *jpeg = qobject_cast<TJPEGImage *>(picture.graphic());
    QVERIFY(jpeg);
    QCOMPARE(jpeg->decodeCount(), 0);
    drawInto(*jpeg, QSize(191, 193));
    drawInto(*jpeg, QSize(191, 193));
    QCOMPARE(jpeg->decodeCount(), 1);
}

void TJPEGImageTest::fullImage()
{
    const QImage source = TestDir::pattern(333, 211);
    TJPEGImage jpeg;
    jpeg.assign(source);
    const QImage full = jpeg.fullImage();
    QCOMPARE(full.size(), QSize(333, 211));
    QCOMPARE(full.format(), QImage::Format_RGB888);
    QVERIFY(maxChannelDifference(full.pixel(10, 10), source.pixel(10, 10)) < 12);
    QVERIFY(maxChannelDifference(full.pixel(300, 200), source.pixel(300, 200)) < 12);
    jpeg.fullImage();
    drawInto(jpeg, QSize(40, 40)); // the full picture serves every smaller target
    QCOMPARE(jpeg.decodeCount(), 1);
}

void TJPEGImageTest::unstretchedDrawDecodesOnlyWhatShows_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << QSize(1200, 900) << false;
    QTest::newRow("progressive") << QSize(1200, 900) << true;
    QTest::newRow("wider only") << QSize(700, 100) << false;
    QTest::newRow("odd size") << QSize(1001, 777) << false;
}

// A picture larger than its control, drawn at its natural size and centred, shows its
// middle: only that part is decoded, and it looks as the same part of the whole picture.
void TJPEGImageTest::unstretchedDrawDecodesOnlyWhatShows()
{
    QFETCH(QSize, natural);
    QFETCH(bool, progressive);
    const QSize control(191, 193);
    const QImage source = TestDir::pattern(natural.width(), natural.height());
    TJPEGImage jpeg;
    jpeg.loadFromBytes(encodeWithQt(source, progressive));
    const QRectF target = centred(natural, control);

    QImage shown(control, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        jpeg.draw(painter, target, false);
    }
    QVERIFY2(jpeg.drawError().isEmpty(), qPrintable(jpeg.drawError()));
    QVERIFY(jpeg.decodedRegion().width() <= control.width() + 1);
    QVERIFY(jpeg.decodedRegion().height() <= control.height() + 1);

    QImage expected(control, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.drawImage(target, JpegCodec::decodeAllScans(jpeg.data(), 8));
    }
    int worst = 0;
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            worst = qMax(worst, maxChannelDifference(shown.pixel(x, y), expected.pixel(x, y)));
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("differs by %1").arg(worst)));

    // Drawing again, also a part within the kept one, decodes nothing.
    const int decodes = jpeg.decodeCount();
    {
        QPainter painter(&shown);
        jpeg.draw(painter, target, false);
    }
    QCOMPARE(jpeg.decodeCount(), decodes);
    // The full size is still there for whoever asks for it.
    QCOMPARE(jpeg.fullImage().size(), natural);
}

// A photo far larger than its window, panned: the first look decodes the part that shows;
// the first move decodes the whole picture once, and every later move draws from it. Each
// part shown looks as that part of the whole picture.
void TJPEGImageTest::movedPictureDecodesItsWholeOnce()
{
    const QSize natural(1600, 1200);
    const QSize window(200, 150);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(encodeWithQt(TestDir::pattern(natural.width(), natural.height()), false));
    const QImage whole = JpegCodec::decodeAllScans(jpeg.data(), 8);
    const auto showAt = [&](QPoint scrolled) {
        QImage shown(window, QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        jpeg.draw(painter, QRectF(-scrolled, natural), false);
        painter.end();
        int worst = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                worst = qMax(
                    worst, maxChannelDifference(shown.pixel(x, y), whole.pixel(scrolled + QPoint(x, y))));
        return worst;
    };

    QVERIFY(showAt({0, 0}) <= 2);
    QCOMPARE(jpeg.decodeCount(), 1);
    QCOMPARE(jpeg.decodedRegion().size(), window);
    // One pixel down and to the right: the kept part no longer covers the window.
    QVERIFY(showAt({1, 1}) <= 2);
    QCOMPARE(jpeg.decodeCount(), 2);
    QCOMPARE(jpeg.decodedRegion(), QRect(QPoint(0, 0), natural));
    for (const QPoint scrolled : {QPoint(700, 500), QPoint(1400, 1050), QPoint(3, 1049)})
        QVERIFY(showAt(scrolled) <= 2);
    QCOMPARE(jpeg.decodeCount(), 2);
}

// 30000 x 30000 pixels claimed by a few hundred bytes: shown at its natural size and
// stretched into a pane's frame, with less than 200 MB to spare. Moved, it shows its next
// part: the whole would take far more memory than a picture shown may.
void TJPEGImageTest::hugeClaimShowsWithinLittleMemory()
{
    const QByteArray data = claimingJpeg(QSize(30000, 30000));
    QVERIFY(data.size() < 1000);
    const auto outcome = MemoryLimit::run(qint64(200) << 20, [&] {
        TJPEGImage jpeg;
        jpeg.loadFromBytes(data);
        const QSize control(191, 193);
        QImage frame(control, QImage::Format_RGB32);
        QPainter painter(&frame);
        jpeg.draw(painter, centred(QSize(30000, 30000), control), false);
        const bool natural = jpeg.drawError().isEmpty() && jpeg.decodedScale() == 8
            && jpeg.decodedRegion().width() <= control.width() + 1;
        jpeg.draw(painter, centred(QSize(30000, 30000), control).translated(-500, -500), false);
        const bool moved = jpeg.drawError().isEmpty() && jpeg.decodeCount() == 2
            && jpeg.decodedRegion().width() <= control.width() + 1;
        TJPEGImage stretched;
        stretched.loadFromBytes(data);
        stretched.draw(painter, QRectF(frame.rect()), false);
        return natural && moved && stretched.drawError().isEmpty() && stretched.decodedScale() == 1;
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
}

// Where the whole picture is needed at full size, a claim beyond a quarter of the memory
// is refused with a clear text instead of taking the machine's memory.
void TJPEGImageTest::fullSizeBeyondTheBudgetIsRefused()
{
    const QSize claimed(65000, 65000);
    if (PictureBudget::fits(claimed, 3))
        QSKIP("this machine's memory budget holds even this picture");
    const QByteArray data = claimingJpeg(claimed);
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        TJPEGImage jpeg;
        jpeg.loadFromBytes(data);
        try {
            jpeg.fullImage();
        } catch (const EJPEG &error) {
            return error.message() == PictureBudget::tooLargeText(claimed);
        }
        return false;
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
    QCOMPARE(PictureBudget::tooLargeText(claimed),
        QStringLiteral("Image trop grande pour la mémoire de cet ordinateur (65000 x 65000 pixels)"));
}

// The budget leaves room for real photos: 100 megapixels decode at full size.
void TJPEGImageTest::hundredMegapixelsOpenAtFullSize()
{
    const QSize photo(12000, 8400);
    if (!PictureBudget::fits(photo, 3))
        QSKIP("a machine with less than 1.2 GB of memory");
    TJPEGImage jpeg;
    jpeg.loadFromBytes(claimingJpeg(photo));
    QCOMPARE(jpeg.fullImage().size(), photo);
}

void TJPEGImageTest::encoderSettings()
{
    TJPEGImage jpeg;
    jpeg.assign(TestDir::pattern(64, 48));
    const QByteArray data = jpeg.data();
    QVERIFY(data.contains(QByteArray("\xff\xc0", 2))); // baseline frame
    QVERIFY(!data.contains(QByteArray("\xff\xc2", 2))); // not progressive
    QVERIFY(!jpeg.progressive());
    // Quality 90 scales the standard luminance table by 20 %: its first entry 16 becomes 3.
    const qsizetype dqt = data.indexOf(QByteArray("\xff\xdb", 2));
    QVERIFY(dqt > 0);
    QCOMPARE(quint8(data[dqt + 4]), quint8(0));
    QCOMPARE(quint8(data[dqt + 5]), quint8(3));
    // Three components: colour.
    const qsizetype sof = data.indexOf(QByteArray("\xff\xc0", 2));
    QCOMPARE(quint8(data[sof + 9]), quint8(3));
}

void TJPEGImageTest::saveRoundTrip()
{
    TJPEGImage jpeg;
    jpeg.assign(TestDir::pattern(120, 90));
    const QString path = m_dir.path(QStringLiteral("saved.JPG"));
    jpeg.saveToFile(path);
    const QImage back(path, "jpeg");
    QCOMPARE(back.size(), QSize(120, 90));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), jpeg.data());
}

void TJPEGImageTest::saveRefusesReadOnlyFile()
{
    const QString path = m_dir.makeFile(QStringLiteral("locked.jpg"), "old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TJPEGImage jpeg;
    jpeg.assign(TestDir::pattern(10, 10));
    QVERIFY_THROWS_EXCEPTION(EFCreateError, jpeg.saveToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
}

void TJPEGImageTest::greyBecomesRgb()
{
    QImage grey(64, 32, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        memset(grey.scanLine(y), y * 8, size_t(grey.width()));
    TJPEGImage jpeg;
    jpeg.loadFromBytes(encodeWithQt(grey, false));
    const QImage full = jpeg.fullImage();
    QCOMPARE(full.format(), QImage::Format_RGB888);
    const QRgb pixel = full.pixel(30, 20);
    QCOMPARE(qRed(pixel), qGreen(pixel));
    QCOMPARE(qGreen(pixel), qBlue(pixel));
    QVERIFY(qAbs(qRed(pixel) - 160) < 6);
}

void TJPEGImageTest::cmykBecomesRgb()
{
    const QString corpus = TestMain::pictureCorpus();
    QFile file(corpus + QStringLiteral("/jpeg/valid/jpg-cmyk-1.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TJPEGImage jpeg;
    jpeg.loadFromBytes(file.readAll());
    const QImage full = jpeg.fullImage();
    QCOMPARE(full.format(), QImage::Format_RGB888);
    QCOMPARE(full.size(), QSize(jpeg.width(), jpeg.height()));
    // Qt's own reader converts CMYK as well: both agree on the colours.
    const QImage reference = QImage(file.fileName(), "jpeg").convertToFormat(QImage::Format_RGB32);
    for (const QPoint &p : {QPoint(5, 5), QPoint(full.width() / 2, full.height() / 2)})
        QVERIFY2(
            maxChannelDifference(full.pixel(p), reference.pixel(p)) < 16, qPrintable(QString::number(p.x())));
}

// A file cut short is a warning to libjpeg: the picture shows what was read and grey below.
void TJPEGImageTest::truncatedFileShowsWhatWasRead()
{
    TJPEGImage whole;
    whole.assign(TestDir::pattern(256, 256));
    const QByteArray cut = whole.data().left(whole.data().size() / 2);

    TJPEGImage jpeg;
    jpeg.loadFromBytes(cut);
    QCOMPARE(jpeg.width(), 256);
    JpegCodec::DecodeInfo info;
    const QImage full = JpegCodec::decode(cut, 8, &info);
    QVERIFY(info.warnings > 0);
    const QImage reference = whole.fullImage();
    QCOMPARE(full.pixel(20, 2), reference.pixel(20, 2));
    QCOMPARE(full.pixel(128, 254), qRgb(128, 128, 128));
    QCOMPARE(jpeg.fullImage().size(), QSize(256, 256));
}

void TJPEGImageTest::progressivePreviewStopsAfterDcScans()
{
    const QByteArray data = encodeWithQt(TestDir::pattern(800, 640), true);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(data);
    QVERIFY(jpeg.progressive());

    JpegCodec::DecodeInfo preview, all;
    const QImage dcOnly = JpegCodec::decode(data, 1, &preview);
    const QImage reference = JpegCodec::decodeAllScans(data, 1, &all);
    QVERIFY(preview.stoppedEarly);
    QVERIFY(preview.scansRead < all.scansRead);
    // At 1/8 the luminance needs only DC coefficients; subsampled colour takes a little more.
    QCOMPARE(dcOnly.size(), reference.size());
    QVERIFY2(psnr(dcOnly, reference) > 40.0, qPrintable(QString::number(psnr(dcOnly, reference))));

    drawInto(jpeg, QSize(100, 80));
    QCOMPARE(jpeg.decodedScale(), 1);
    // A larger target decodes every scan.
    QCOMPARE(jpeg.imageAtScale(8).size(), QSize(800, 640));
    QVERIFY(maxChannelDifference(jpeg.fullImage().pixel(400, 320), qRgb(255, 255, 255)) < 10);
}

namespace {

// Whether the corners of `image`, a little inside them where the colours are flat, are `corners`.
QString cornersDiffer(const QImage &image, const TaggedPhoto::Corners &corners)
{
    const int left = image.width() / 8, right = image.width() - 1 - image.width() / 8;
    const int top = image.height() / 8, bottom = image.height() - 1 - image.height() / 8;
    const QList<std::pair<QPoint, QColor>> expected {{{left, top}, corners.topLeft},
        {{right, top}, corners.topRight}, {{left, bottom}, corners.bottomLeft},
        {{right, bottom}, corners.bottomRight}};
    for (const auto &[point, colour] : expected) {
        if (maxChannelDifference(image.pixel(point), colour.rgb()) > 40)
            return QStringLiteral("(%1, %2) is %3, not %4")
                .arg(point.x())
                .arg(point.y())
                .arg(QColor(image.pixel(point)).name(), colour.name());
    }
    return {};
}

} // namespace

void TJPEGImageTest::turnedPhotoDecodesUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QTest::addRow("orientation %d", orientation) << orientation << false;
        QTest::addRow("orientation %d, Motorola order", orientation) << orientation << true;
    }
}

// Every way of decoding a photo gives the upright picture: its size, the full decode, a scaled
// one, a part of it (the right half of the upright picture) and what a draw puts on a target.
void TJPEGImageTest::turnedPhotoDecodesUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    const QSize stored(304, 200);
    const bool turned = orientation >= 5;
    const QSize upright = turned ? stored.transposed() : stored;
    const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
    const QString path = m_dir.makeFile(QStringLiteral("turned%1%2.jpg").arg(orientation).arg(bigEndian),
        TaggedPhoto::photo(stored, orientation, bigEndian));
    TPicture picture;
    picture.loadFromFile(path);
    auto *jpeg = qobject_cast<TJPEGImage *>(picture.graphic());
    QVERIFY(jpeg);
    QCOMPARE(QSize(jpeg->width(), jpeg->height()), upright);
    QCOMPARE(JpegCodec::readHeader(*jpeg->file()).orientation, orientation);

    const QImage full = jpeg->fullImage();
    QCOMPARE(full.size(), upright);
    QVERIFY2(cornersDiffer(full, corners).isEmpty(), qPrintable(cornersDiffer(full, corners)));

    const QImage quarter = JpegCodec::decode(*jpeg->file(), 2);
    QCOMPARE(quarter.size(), upright / 4);
    QVERIFY2(cornersDiffer(quarter, corners).isEmpty(), qPrintable(cornersDiffer(quarter, corners)));

    const QRect rightHalf(upright.width() / 2, 0, upright.width() / 2, upright.height());
    const QImage part = JpegCodec::decodeRegion(*jpeg->file(), 8, rightHalf);
    QCOMPARE(part.size(), rightHalf.size());
    QCOMPARE(part, full.copy(rightHalf));

    TJPEGImage drawn;
    drawn.loadFromFile(path);
    const QImage shown = drawInto(drawn, upright / 2);
    QVERIFY2(cornersDiffer(shown, corners).isEmpty(), qPrintable(cornersDiffer(shown, corners)));
}

// The preview of a turned photo decodes at the small scale its frame needs, as an upright one
// does, and a part of it shown at its natural size decodes that part only.
void TJPEGImageTest::turnedPhotoPreviewDecodesItsScaleOnly()
{
    const QByteArray data = TaggedPhoto::photo(QSize(1600, 1200), ExifData::QuarterTurnClockwise);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(data);
    QCOMPARE(QSize(jpeg.width(), jpeg.height()), QSize(1200, 1600));
    drawInto(jpeg, QSize(150, 200));
    QCOMPARE(jpeg.decodedScale(), 1);
    QCOMPARE(jpeg.decodedRegion(), QRect(0, 0, 150, 200));

    TJPEGImage natural;
    natural.loadFromBytes(data);
    const QSize control(191, 193);
    QImage frame(control, QImage::Format_RGB32);
    QPainter painter(&frame);
    natural.draw(painter, centred(QSize(1200, 1600), control), false);
    painter.end();
    QVERIFY(natural.decodedRegion().width() <= control.width() + 1);
    QVERIFY(natural.decodedRegion().height() <= control.height() + 1);
    // The middle of a picture turned a quarter clockwise: its right half was the stored top.
    QVERIFY(maxChannelDifference(frame.pixel(150, 60), TaggedPhoto::TopLeft.rgb()) <= 40);
    QVERIFY(maxChannelDifference(frame.pixel(40, 60), TaggedPhoto::BottomLeft.rgb()) <= 40);
}

void TJPEGImageTest::damagedExifReadsUpright_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("orientation");
    const QByteArray good = TaggedPhoto::exifBlock(6, QSize(640, 480));
    const auto patched = [&good](int offset, QByteArray bytes) {
        QByteArray block = good;
        block.replace(offset, bytes.size(), bytes);
        return block;
    };
    // Offsets count from the TIFF header, 6 bytes into the block.
    QTest::newRow("cut inside the signature") << good.left(4) << 1;
    QTest::newRow("cut inside the TIFF header") << good.left(10) << 1;
    QTest::newRow("cut inside IFD0") << good.left(20) << 1;
    QTest::newRow("unknown byte order") << patched(6, "XX") << 1;
    QTest::newRow("not 42") << patched(8, QByteArray("\x2b\x00", 2)) << 1;
    QTest::newRow("IFD0 beyond the end") << patched(10, QByteArray("\xf0\xff\xff\xff", 4)) << 1;
    QTest::newRow("IFD0 at the last byte") << patched(10, QByteArray(1, char(good.size() - 7))) << 1;
    QTest::newRow("entry count beyond the end") << patched(14, QByteArray("\xff\xff", 2)) << 1;
    QTest::newRow("orientation of two values") << patched(20, QByteArray("\x02", 1)) << 1;
    QTest::newRow("orientation as text") << patched(18, QByteArray("\x02", 1)) << 1;
    QTest::newRow("orientation 0") << patched(24, QByteArray("\x00", 1)) << 1;
    QTest::newRow("orientation 9") << patched(24, QByteArray("\x09", 1)) << 1;
    QTest::newRow("Exif IFD beyond the end") << patched(36, QByteArray("\xfc\xff\xff\xff", 4)) << 6;
}

// A damaged or hostile block reads as no orientation where the damage hides it, and writing
// from it changes nothing outside its bytes (the sanitizer build sees every read and write).
void TJPEGImageTest::damagedExifReadsUpright()
{
    QFETCH(QByteArray, block);
    QFETCH(int, orientation);
    QCOMPARE(ExifData::orientation(block), orientation);
    const QByteArray written = ExifData::forUprightPicture(block, QSize(10, 20));
    QCOMPARE(written.size(), block.size());
    QCOMPARE(ExifData::orientation(written), int(ExifData::Upright));
    // The picture still loads.
    const QSize size = orientation == ExifData::Upright ? QSize(64, 32) : QSize(32, 64);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(TaggedPhoto::withMarkers(JpegCodec::encode(TestDir::pattern(64, 32)), block));
    QCOMPARE(QSize(jpeg.width(), jpeg.height()), size);
    QCOMPARE(jpeg.fullImage().size(), size);
}

// What a photo carries is its EXIF block and every chunk of its profile, as they were; the
// block made for a new file says upright and the new size, and keeps everything else.
void TJPEGImageTest::carriedMarkersAreThePhotos()
{
    const QByteArray exif = TaggedPhoto::exifBlock(8, QSize(300, 200), true);
    const QList<QByteArray> icc = TaggedPhoto::iccChunks(TaggedPhoto::iccProfile(), 50);
    QCOMPARE(icc.size(), 3);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(
        TaggedPhoto::withMarkers(JpegCodec::encode(TaggedPhoto::quarters({300, 200})), exif, icc));
    const JpegCodec::Markers carried = jpeg.carriedMarkers();
    QCOMPARE(carried.exif, exif);
    QCOMPARE(carried.icc, icc);

    const QByteArray written = ExifData::forUprightPicture(exif, QSize(150, 225));
    QCOMPARE(ExifData::orientation(written), int(ExifData::Upright));
    QCOMPARE(written, TaggedPhoto::exifBlock(1, QSize(150, 225), true));

    TJPEGImage plain;
    plain.assign(TestDir::pattern(40, 30));
    QVERIFY(plain.carriedMarkers().isEmpty());
}

void TJPEGImageTest::headerKeepsOnlyTheSegmentsItReads_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("bytes") << false;
    QTest::newRow("file") << true;
}

// A header padded with thousands of segments the program does not read (empty ones, XMP, APP2
// segments that are no profile, a second EXIF block) keeps only the first EXIF block, and the
// profile where it is carried: holding every segment made reading such a header quadratic in
// their number (a 32 x 32 photo padded to 920 KB took more than a minute).
void TJPEGImageTest::headerKeepsOnlyTheSegmentsItReads()
{
    QFETCH(bool, fromFile);
    const QSize stored(64, 32);
    const QByteArray exif = TaggedPhoto::exifBlock(6, stored);
    const QList<QByteArray> icc = TaggedPhoto::iccChunks(TaggedPhoto::iccProfile(), 50);
    const QByteArray padding = TaggedPhoto::segment(0xE1, {}).repeated(10000);
    QByteArray segments = padding
        + TaggedPhoto::segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34))
        + TaggedPhoto::segment(0xE1, exif) + TaggedPhoto::segment(0xE1, TaggedPhoto::exifBlock(3, stored))
        + padding;
    for (const QByteArray &chunk : icc)
        segments
            += TaggedPhoto::segment(0xE2, chunk) + TaggedPhoto::segment(0xE2, "no profile").repeated(1000);
    const QByteArray jpeg = JpegCodec::encode(TaggedPhoto::quarters(stored));
    const QByteArray bytes = jpeg.left(2) + segments + jpeg.mid(2);
    const QString path = m_dir.makeFile(QStringLiteral("padded.jpg"), bytes);
    const std::shared_ptr<const PictureFile> file = PictureFile::open(path);
    const JpegCodec::Source source = fromFile ? JpegCodec::Source(*file) : JpegCodec::Source(bytes);

    JpegCodec::DecodeInfo info;
    const QImage image = JpegCodec::decode(source, 8, &info);
    QCOMPARE(info.segmentsKept, 1);
    QCOMPARE(info.warnings, 0);
    QCOMPARE(image.size(), stored.transposed());
    const QString differ = cornersDiffer(image, TaggedPhoto::uprightCorners(6));
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    const JpegCodec::Header header = JpegCodec::readHeader(source);
    QCOMPARE(header.orientation, 6);
    const JpegCodec::Markers carried = JpegCodec::readMarkers(source);
    QCOMPARE(carried.exif, exif);
    QCOMPARE(carried.icc, icc);
}

// The format numbers a profile's chunks with one byte: a header with more chunks than that holds
// no profile that could be carried whole, and none is.
void TJPEGImageTest::profileOfMoreChunksThanTheFormatNumbersIsNotCarried()
{
    const QByteArray exif = TaggedPhoto::exifBlock(1, QSize(40, 30));
    QByteArray profile = TaggedPhoto::iccProfile();
    profile.resize(255 * 60, '\0');
    const QList<QByteArray> within = TaggedPhoto::iccChunks(profile, 60);
    QCOMPARE(within.size(), 255);
    const QByteArray jpeg = JpegCodec::encode(TestDir::pattern(40, 30));
    QCOMPARE(JpegCodec::readMarkers(TaggedPhoto::withMarkers(jpeg, exif, within)).icc, within);

    QList<QByteArray> beyond = within;
    beyond.append(within.last());
    const JpegCodec::Markers carried = JpegCodec::readMarkers(TaggedPhoto::withMarkers(jpeg, exif, beyond));
    QCOMPARE(carried.exif, exif);
    QVERIFY(carried.icc.isEmpty());
}

// A draw that fails keeps the error and says so once; later draws try nothing more.
void TJPEGImageTest::drawThatFailsSaysSoOnce()
{
    const QByteArray bytes = undecodableJpeg();
    const auto expected = errorFrom<EJPEG>([&] { (void)JpegCodec::decode(bytes, 8); });
    QVERIFY(expected);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(bytes);
    QSignalSpy failed(&jpeg, &TJPEGImage::drawFailed);
    drawInto(jpeg, QSize(64, 48));
    drawInto(jpeg, QSize(32, 24));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), expected->message());
    QCOMPARE(jpeg.drawError(), expected->message());
}

// A part noted by a paint that fails where it is decoded hands its error over as pixels are handed
// over: the picture has failed before the paint runs again, which then decodes nothing on the
// window's thread.
void TJPEGImageTest::deferredPartThatFailsHandsOverItsError()
{
    const QByteArray bytes = undecodableJpeg();
    const auto expected = errorFrom<EJPEG>([&] { (void)JpegCodec::decode(bytes, 8); });
    QVERIFY(expected);
    TJPEGImage jpeg;
    jpeg.loadFromBytes(bytes);
    QSignalSpy failed(&jpeg, &TJPEGImage::drawFailed);
    DeferredDecodes parts;
    {
        const DeferredDecodes::Noting noting(parts, {&jpeg});
        drawInto(jpeg, QSize(64, 48));
    }
    QVERIFY(!parts.isEmpty());
    QCOMPARE(failed.count(), 0);
    parts.decode();
    parts.handOver();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(jpeg.drawError(), expected->message());
    drawInto(jpeg, QSize(64, 48));
    QCOMPARE(failed.count(), 1);
}

BRINDLEWICK_TEST_MAIN(TJPEGImageTest)
#include "tst_tjpegimage.moc"
