// The kinds that phones, cameras and browsers save today, read through their own libraries:
// HEIC and AVIF (libheif), JPEG XL (libjxl), PNG, WebP and TIFF (Qt's readers). Each is read
// from a file its real encoder made, stands upright, keeps its alpha, is told by its bytes when
// its name says otherwise, and a hostile header or a file cut short ends in the loader's error.

#include "platform/graphics/DecodePool.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/THeifImage.h"
#include "platform/graphics/TJxlImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/TRasterImage.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"
#include "tests/support/ExpectError.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/PhotoKinds.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <functional>
#include <sys/resource.h>
#include <zlib.h>

class PhotoKindsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsEachKind_data();
    void readsEachKind();
    void alphaDrawnAsTransparentGif();
    void turnedHeicStandsUpright();
    void exifOrientationOfQtKinds_data();
    void exifOrientationOfQtKinds();
    void carriesExifAndProfile();
    void contentWinsOverName_data();
    void contentWinsOverName();
    void hugeClaimRefusedBeforeDecode_data();
    void hugeClaimRefusedBeforeDecode();
    void partClaimingMoreThanThePicture();
    void decodersWorkingMemoryCounts();
    void cutShort_data();
    void cutShort();
    void animatedWebpPlaysWhileShown();
    void animatedJxlPlaysWhileShown();
    void animationOfManyFramesOrCutShort_data();
    void animationOfManyFramesOrCutShort();
    void fileAskedForAgainKeepsTheNeighboursComing();
    void exifThumbnailShownWhenLargeEnough_data();
    void exifThumbnailShownWhenLargeEnough();
    void failureFoundAheadIsNotDecodedAgain_data();
    void failureFoundAheadIsNotDecodedAgain();

private:
    static QByteArray readFile(const QString &path);
    TestDir m_dir;
    QStringList m_seven;
};

QByteArray PhotoKindsTest::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PhotoKindsTest::initTestCase()
{
    m_seven = PhotoKinds::makeSeven(m_dir.path());
    QVERIFY2(!m_seven.isEmpty(), "the encoders made the seven pictures");
}

void PhotoKindsTest::readsEachKind_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<double>("minPsnr");
    QTest::newRow("a.heic") << 0 << QByteArray("THeifImage") << 30.0;
    QTest::newRow("b.avif") << 1 << QByteArray("THeifImage") << 30.0;
    // Lossy WebP halves the colours' resolution, which blurs the quarters' edges most.
    QTest::newRow("c.webp") << 2 << QByteArray("TRasterImage") << 25.0;
    QTest::newRow("d.png") << 3 << QByteArray("TRasterImage") << 99.0;
    QTest::newRow("e.tif") << 4 << QByteArray("TRasterImage") << 99.0;
    QTest::newRow("f.jxl") << 5 << QByteArray("TJxlImage") << 30.0;
    QTest::newRow("g.jpg holding a WebP") << 6 << QByteArray("TRasterImage") << 25.0;
}

void PhotoKindsTest::readsEachKind()
{
    QFETCH(int, index);
    QFETCH(QByteArray, className);
    QFETCH(double, minPsnr);
    TPicture picture;
    picture.loadFromFile(m_seven.at(index));
    QVERIFY(picture.graphic());
    QCOMPARE(QByteArray(picture.graphic()->metaObject()->className()), className);
    QCOMPARE(QSize(picture.width(), picture.height()), QSize(64, 48));
    const QImage source = PhotoKinds::source(QSize(64, 48), index == 3);
    const QImage shown = DecodedPicture::overWhite(picture.graphic()->toImage());
    const double quality = psnr(DecodedPicture::overWhite(source), shown);
    QVERIFY2(quality >= minPsnr, qPrintable(QStringLiteral("PSNR %1").arg(quality)));
}

void PhotoKindsTest::alphaDrawnAsTransparentGif()
{
    TPicture picture;
    picture.loadFromFile(m_seven.at(3));
    const auto *png = qobject_cast<const TDecodedImage *>(picture.graphic());
    QVERIFY(png && png->hasAlpha());
    for (const bool transparent : {true, false}) {
        QImage target(64, 48, QImage::Format_RGB32);
        target.fill(QColor(10, 200, 250));
        QPainter painter(&target);
        png->draw(painter, QRectF(target.rect()), transparent);
        painter.end();
        // The middle is transparent: what lies beneath shows, or white when drawn opaque.
        QCOMPARE(QColor(target.pixel(32, 24)), transparent ? QColor(10, 200, 250) : QColor(Qt::white));
        QCOMPARE(QColor(target.pixel(2, 2)), QColor(220, 30, 30));
    }
}

void PhotoKindsTest::turnedHeicStandsUpright()
{
    // A phone keeps the pixels as the sensor saw them and says in the container's rotation
    // how to turn them upright.
    const QString png = m_dir.path(QStringLiteral("stored.png"));
    QVERIFY(TaggedPhoto::quarters(QSize(64, 32)).save(png, "PNG"));
    const QString plain = m_dir.path(QStringLiteral("stored.heic"));
    QVERIFY(PhotoKinds::heifEncode(png, plain, false, 95));
    // Quarter turns anticlockwise, and the EXIF orientation that means the same turn.
    const QList<QPair<int, int>> turns = {{1, 8}, {2, 3}, {3, 6}};
    for (const auto &[quarterTurns, orientation] : turns) {
        const QByteArray turned = PhotoKinds::turnedHeic(readFile(plain), quarterTurns);
        QVERIFY(!turned.isEmpty());
        TPicture picture;
        picture.loadFromFile(m_dir.makeFile(QStringLiteral("turned%1.heic").arg(quarterTurns), turned));
        const bool transposed = orientation >= 5;
        QCOMPARE(QSize(picture.width(), picture.height()), transposed ? QSize(32, 64) : QSize(64, 32));
        const QImage image = picture.graphic()->toImage();
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
                && qAbs(a.blue() - b.blue()) < 40;
        };
        const int w = image.width(), h = image.height();
        QVERIFY2(near(image.pixel(3, 3), corners.topLeft), qPrintable(QString::number(quarterTurns)));
        QVERIFY(near(image.pixel(w - 4, 3), corners.topRight));
        QVERIFY(near(image.pixel(3, h - 4), corners.bottomLeft));
        QVERIFY(near(image.pixel(w - 4, h - 4), corners.bottomRight));
    }
}

namespace {

quint32 crcOf(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crcOf(type + data), crc.data());
    return chunk + crc;
}

// The TIFF structure of TaggedPhoto's EXIF block.
QByteArray taggedTiff(int orientation, QSize size)
{
    return TaggedPhoto::exifBlock(orientation, size).mid(6);
}

// A PNG with an "eXIf" chunk right after its header chunk.
QByteArray pngWithExif(const QImage &image, const QByteArray &tiff)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.left(33) + pngChunk("eXIf", tiff) + png.mid(33);
}

// A WebP with an "EXIF" chunk: its header becomes the extended one, which names it.
QByteArray webpWithExif(const QImage &image, const QByteArray &tiff)
{
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "WEBP", 100);
    QByteArray vp8x("VP8X", 4);
    QByteArray payload(10, '\0');
    payload[0] = 0x08; // EXIF present
    const quint32 w = quint32(image.width() - 1), h = quint32(image.height() - 1);
    for (int i = 0; i < 3; ++i) {
        payload[4 + i] = char(w >> (8 * i));
        payload[7 + i] = char(h >> (8 * i));
    }
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(payload.size()), size.data());
    vp8x += size + payload;
    QByteArray exif("EXIF", 4);
    qToLittleEndian(quint32(tiff.size()), size.data());
    exif += size + tiff;
    if (tiff.size() & 1)
        exif += '\0';
    QByteArray body = QByteArray("WEBP") + vp8x + webp.mid(12) + exif;
    qToLittleEndian(quint32(body.size()), size.data());
    return QByteArray("RIFF") + size + body;
}

} // namespace

void PhotoKindsTest::exifOrientationOfQtKinds_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("orientation");
    for (const int orientation : {3, 6, 8}) {
        QTest::addRow("png %d", orientation) << QByteArray("png") << orientation;
        QTest::addRow("webp %d", orientation) << QByteArray("webp") << orientation;
    }
}

void PhotoKindsTest::exifOrientationOfQtKinds()
{
    QFETCH(QByteArray, format);
    QFETCH(int, orientation);
    const QImage stored = TaggedPhoto::quarters(QSize(40, 20));
    const QByteArray tiff = taggedTiff(orientation, stored.size());
    const QString path = m_dir.makeFile(QStringLiteral("tagged.") + QString::fromLatin1(format),
        format == "png" ? pngWithExif(stored, tiff) : webpWithExif(stored, tiff));
    TPicture picture;
    picture.loadFromFile(path);
    const QImage image = picture.graphic()->toImage();
    QCOMPARE(image.size(), orientation >= 5 ? QSize(20, 40) : QSize(40, 20));
    const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 20 && qAbs(a.green() - b.green()) < 20
            && qAbs(a.blue() - b.blue()) < 20;
    };
    QVERIFY(near(image.pixel(1, 1), corners.topLeft));
    QVERIFY(near(image.pixel(image.width() - 2, image.height() - 2), corners.bottomRight));
    // What a JPEG written from it keeps: the block, told upright by the writer.
    const auto *decoded = qobject_cast<const TDecodedImage *>(picture.graphic());
    QCOMPARE(decoded->carriedMarkers().exif, QByteArray("Exif\0\0", 6) + tiff);
}

void PhotoKindsTest::carriesExifAndProfile()
{
    // heif-enc keeps a JPEG's EXIF block; the date is what a converted photo must keep.
    const QByteArray tiff = taggedTiff(1, QSize(32, 32));
    const QString jpeg = m_dir.makeFile(QStringLiteral("dated.jpg"),
        TaggedPhoto::withMarkers(
            JpegCodec::encode(TaggedPhoto::quarters(QSize(32, 32))), QByteArray("Exif\0\0", 6) + tiff));
    const QString heic = m_dir.path(QStringLiteral("dated.heic"));
    QVERIFY(PhotoKinds::heifEncode(jpeg, heic));
    const DecodedPicture picture = THeifImage::decode(readFile(heic));
    QVERIFY(picture.carried.exif.startsWith(QByteArray("Exif\0\0", 6)));
    QVERIFY(picture.carried.exif.contains(TaggedPhoto::DateTaken));
    // cjxl keeps it in the container's "Exif" box.
    const QString jxl = m_dir.path(QStringLiteral("dated.jxl"));
    QVERIFY(PhotoKinds::jxlEncode(jpeg, jxl));
    const DecodedPicture fromJxl = TJxlImage::decode(readFile(jxl));
    QCOMPARE(fromJxl.image.size(), QSize(32, 32));
    QCOMPARE(fromJxl.carried.exif, QByteArray("Exif\0\0", 6) + tiff);

    // A PNG's colour profile goes in numbered chunks, as a JPEG holds it.
    QImage withProfile = TaggedPhoto::quarters(QSize(16, 16));
    withProfile.setColorSpace(QColorSpace::DisplayP3);
    const QString png = m_dir.path(QStringLiteral("p3.png"));
    QVERIFY(withProfile.save(png, "PNG"));
    const DecodedPicture read = TRasterImage::decode(readFile(png), PictureKinds::Kind::Png);
    QCOMPARE(read.carried.icc.size(), 1);
    QVERIFY(read.carried.icc.first().startsWith(QByteArray("ICC_PROFILE\0\x01\x01", 14)));
    QCOMPARE(
        QColorSpace::fromIccProfile(read.carried.icc.first().mid(14)), QColorSpace(QColorSpace::DisplayP3));
}

void PhotoKindsTest::contentWinsOverName_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("WebP as .jpg") << 2 << QStringLiteral("w.jpg") << QByteArray("TRasterImage");
    QTest::newRow("HEIC as .png") << 0 << QStringLiteral("h.png") << QByteArray("THeifImage");
    QTest::newRow("PNG as .webp") << 3 << QStringLiteral("p.webp") << QByteArray("TRasterImage");
    QTest::newRow("JPEG XL as .heic") << 5 << QStringLiteral("x.heic") << QByteArray("TJxlImage");
    QTest::newRow("AVIF as .JPEG") << 1 << QStringLiteral("y.JPEG") << QByteArray("THeifImage");
}

void PhotoKindsTest::contentWinsOverName()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QByteArray, className);
    const QString path = m_dir.makeFile(name, readFile(m_seven.at(index)));
    TPicture picture;
    picture.loadFromFile(path);
    QCOMPARE(QByteArray(picture.graphic()->metaObject()->className()), className);
    QCOMPARE(QSize(picture.width(), picture.height()), QSize(64, 48));

    // Bytes that are no picture keep the decoder of the name, and its error.
    TPicture other;
    other.loadFromFile(path);
    const QString junk = m_dir.makeFile(QStringLiteral("junk.jpg"), QByteArray(200, 'x'));
    QVERIFY(errorFrom<EJPEG>([&] { other.loadFromFile(junk); }));
    QCOMPARE(QSize(other.width(), other.height()), QSize(64, 48));
    const QString junkHeic = m_dir.makeFile(QStringLiteral("junk.heic"), QByteArray(200, 'x'));
    QVERIFY(errorFrom<EInvalidGraphic>([&] { other.loadFromFile(junkHeic); }));
}

namespace {

// A PNG whose header claims `size`.
QByteArray pngClaiming(const QByteArray &png, QSize size)
{
    QByteArray header = png.mid(12, 17); // "IHDR" and its 13 bytes
    qToBigEndian(quint32(size.width()), header.data() + 4);
    qToBigEndian(quint32(size.height()), header.data() + 8);
    QByteArray crc(4, '\0');
    qToBigEndian(crcOf(header), crc.data());
    return png.left(12) + header + crc + png.mid(33);
}

// A TIFF whose first directory claims `size` (its width and length tags rewritten in place).
QByteArray tiffClaiming(QByteArray tiff, QSize size)
{
    const bool little = tiff.startsWith("II");
    const auto get = [&](qsizetype at, int n) -> quint32 {
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint32(quint8(tiff[at + (little ? i : n - 1 - i)])) << (8 * i);
        return v;
    };
    const auto put = [&](qsizetype at, int n, quint32 v) {
        for (int i = 0; i < n; ++i)
            tiff[at + (little ? i : n - 1 - i)] = char(v >> (8 * i));
    };
    const quint32 ifd = get(4, 4);
    const int count = int(get(ifd, 2));
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        const quint32 tag = get(entry, 2);
        if (tag != 256 && tag != 257)
            continue;
        const quint32 value = tag == 256 ? quint32(size.width()) : quint32(size.height());
        put(entry + 2, 2, 4); // LONG
        put(entry + 4, 4, 1);
        put(entry + 8, 4, value);
    }
    return tiff;
}

// A HEIF whose every image size box ("ispe") claims `size`.
QByteArray heifClaiming(QByteArray heif, QSize size)
{
    for (qsizetype at = heif.indexOf("ispe"); at >= 0; at = heif.indexOf("ispe", at + 4)) {
        qToBigEndian(quint32(size.width()), heif.data() + at + 8);
        qToBigEndian(quint32(size.height()), heif.data() + at + 12);
    }
    return heif;
}

// A bare JPEG XL code stream whose size header claims `size`, with the default metadata.
QByteArray jxlClaiming(QSize size)
{
    QByteArray bytes("\xFF\x0A", 2);
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](quint64 value, int n) {
        bits |= value << count;
        count += n;
    };
    put(0, 1); // not a multiple of 8
    put(2, 2); // 18 bits of height
    put(quint64(size.height() - 1), 18);
    put(0, 3); // a width of its own
    put(2, 2);
    put(quint64(size.width() - 1), 18);
    put(1, 1); // all metadata as default
    for (int i = 0; i < 8; ++i)
        bytes.append(char(bits >> (8 * i)));
    return bytes + QByteArray(64, '\0');
}

} // namespace

void PhotoKindsTest::hugeClaimRefusedBeforeDecode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QSize huge(65535, 65535);
    QTest::newRow("png") << QStringLiteral("huge.png") << pngClaiming(readFile(m_seven.at(3)), huge);
    QTest::newRow("tiff") << QStringLiteral("huge.tif") << tiffClaiming(readFile(m_seven.at(4)), huge);
    QTest::newRow("heic") << QStringLiteral("huge.heic") << heifClaiming(readFile(m_seven.at(0)), huge);
    QTest::newRow("avif") << QStringLiteral("huge.avif") << heifClaiming(readFile(m_seven.at(1)), huge);
    QTest::newRow("jxl") << QStringLiteral("huge.jxl") << jxlClaiming(huge);
}

void PhotoKindsTest::hugeClaimRefusedBeforeDecode()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QVERIFY(!PictureBudget::fits(QSize(65535, 65535), 4) || QTest::currentDataTag() == nullptr);
    TPicture picture;
    const auto error = errorFrom<EInvalidGraphic>([&] { picture.loadFromFile(m_dir.makeFile(name, bytes)); });
    QVERIFY2(error, "the claim was refused");
    QCOMPARE(error->message(), PictureBudget::tooLargeText(QSize(65535, 65535)));
    QVERIFY(picture.empty());

    // Read for the preview, whose pixels are made later elsewhere: the header alone is read, and
    // refused there and then, with the same words.
    const auto deferred = errorFrom<EInvalidGraphic>(
        [&] { picture.loadFromFile(m_dir.path(name), TGraphic::Pixels::Later); });
    QVERIFY2(deferred, "the claim was refused when read for the preview");
    QCOMPARE(deferred->message(), PictureBudget::tooLargeText(QSize(65535, 65535)));
    QVERIFY(picture.empty());
}

void PhotoKindsTest::partClaimingMoreThanThePicture()
{
    // A 16 x 12 AVIF whose alpha plane claims 32818 x 60345 pixels (found by the fuzzer): the
    // picture's own size fits the budget, the part must not take memory beyond it.
    struct rusage before { };
    ::getrusage(RUSAGE_SELF, &before);
    TPicture picture;
    const auto error = errorFrom<EInvalidGraphic>([&] {
        picture.loadFromFile(QStringLiteral(FUZZREGRESSIONS "/heif-alpha-claims-more-than-picture.avif"));
    });
    QVERIFY(error);
    struct rusage after { };
    ::getrusage(RUSAGE_SELF, &after);
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 256 * 1024, qPrintable(QString::number(after.ru_maxrss)));
}

void PhotoKindsTest::decodersWorkingMemoryCounts()
{
    // A JPEG XL whose picture alone would fit the budget, but not with the floats the library
    // decodes it in (about three times the picture): refused before any decode.
    const int side = int(std::sqrt(double(PictureBudget::bytes()) / 8));
    QVERIFY(PictureBudget::fits(QSize(side, side), 4));
    TPicture picture;
    const auto error = errorFrom<EInvalidGraphic>([&] {
        picture.loadFromFile(m_dir.makeFile(QStringLiteral("large.jxl"), jxlClaiming(QSize(side, side))));
    });
    QVERIFY(error);
    QCOMPARE(error->message(), PictureBudget::tooLargeText(QSize(side, side)));
}

void PhotoKindsTest::cutShort_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(QFileInfo(m_seven.at(i)).fileName())) << i;
}

void PhotoKindsTest::cutShort()
{
    // Cut inside its compressed data, then inside its header: an error or a partial picture,
    // never a crash, and never the picture held before lost for nothing.
    QFETCH(int, index);
    const QByteArray whole = readFile(m_seven.at(index));
    for (const qsizetype keep : {whole.size() / 2, qsizetype(20)}) {
        const QString path = m_dir.makeFile(
            QStringLiteral("cut_") + QFileInfo(m_seven.at(index)).fileName(), whole.left(keep));
        TPicture picture;
        try {
            picture.loadFromFile(path);
            QVERIFY(picture.width() <= 64 && picture.height() <= 48);
        } catch (const EInvalidGraphic &) {
            QVERIFY(picture.empty());
        }
    }
}

void PhotoKindsTest::animatedWebpPlaysWhileShown()
{
    // Three frames of plain colours written by Qt's WebP writer are not animated: the frames are
    // put together here from three still WebPs, in the container's animation chunks.
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    QByteArray frames;
    for (const QColor &colour : colours) {
        QImage frame(8, 8, QImage::Format_RGB32);
        frame.fill(colour);
        QByteArray still;
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(frame.save(&buffer, "WEBP", 100));
        const QByteArray bitstream = still.mid(12); // its VP8 or VP8L chunk
        QByteArray payload(16, '\0');
        payload[6] = 7; // 8 - 1
        payload[9] = 7;
        payload[12] = 20; // 20 ms
        payload += bitstream;
        QByteArray size(4, '\0');
        qToLittleEndian(quint32(payload.size()), size.data());
        frames += QByteArray("ANMF") + size + payload;
        if (payload.size() & 1)
            frames += '\0';
    }
    QByteArray vp8x("VP8X\x0A\0\0\0", 8);
    vp8x += QByteArray("\x02\0\0\0\x07\0\0\x07\0\0", 10); // animation, 8 x 8
    const QByteArray anim = QByteArray("ANIM\x06\0\0\0", 8) + QByteArray(6, '\0');
    const QByteArray body = QByteArray("WEBP") + vp8x + anim + frames;
    QByteArray riffSize(4, '\0');
    qToLittleEndian(quint32(body.size()), riffSize.data());
    const QString path = m_dir.makeFile(QStringLiteral("moving.webp"), QByteArray("RIFF") + riffSize + body);

    TPicture picture;
    picture.loadFromFile(path);
    auto *webp = qobject_cast<TRasterImage *>(picture.graphic());
    QVERIFY(webp);
    QCOMPARE(webp->frameCount(), 3);
    QVERIFY(!webp->animating());
    QSignalSpy changed(&picture, &TPicture::changed);
    webp->setShown(true);
    QVERIFY(webp->animating());
    QTRY_VERIFY(changed.count() >= 3);
    webp->setShown(false);
    QVERIFY(!webp->animating());

    // Read for the preview, its pixels made elsewhere: once they come it plays all the same.
    TPicture deferred;
    deferred.loadFromFile(path, TGraphic::Pixels::Later);
    auto *later = qobject_cast<TRasterImage *>(deferred.graphic());
    QVERIFY(later && later->pending());
    QCOMPARE(QSize(later->width(), later->height()), QSize(8, 8));
    const DecodedPicture made = TRasterImage::decode(readFile(path), PictureKinds::Kind::WebP);
    later->setPixelSource([made] {
        return TDecodedImage::Offer {TDecodedImage::Offer::State::Ready, made, {}};
    });
    QVERIFY(!later->pending());
    QCOMPARE(later->frameCount(), 3);
    QSignalSpy moved(&deferred, &TPicture::changed);
    later->setShown(true);
    QTRY_VERIFY(moved.count() >= 3);
}

namespace {

// A little-endian EXIF block whose IFD1 holds `thumbnail` (a JPEG), as a camera stores it.
QByteArray exifWithThumbnail(const QByteArray &thumbnail)
{
    QByteArray tiff("II*\0", 4);
    const auto put = [&tiff](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff.append(char((value >> (8 * i)) & 0xFF));
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        put(value, 4);
    };
    put(8, 4);
    put(1, 2); // IFD0: the orientation
    entry(0x0112, 3, 1);
    put(26, 4);
    put(2, 2); // IFD1 at 26: where the thumbnail lies
    entry(0x0201, 4, 56);
    entry(0x0202, 4, quint32(thumbnail.size()));
    put(0, 4);
    return QByteArray("Exif\0\0", 6) + tiff + thumbnail;
}

} // namespace

namespace {

// An animated PNG of `frames` frames of 8 x 8 pixels shown 20 ms each, each of one colour that
// `colourOf` gives.
QByteArray animatedPng(int frames, const std::function<QColor(int)> &colourOf)
{
    const auto be32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const auto be16 = [](quint16 value) {
        QByteArray bytes(2, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    constexpr int Side = 8;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", be32(Side) + be32(Side) + QByteArray("\x08\x02\x00\x00\x00", 5));
    png += pngChunk("acTL", be32(quint32(frames)) + be32(0));
    quint32 sequence = 0;
    for (int i = 0; i < frames; ++i) {
        png += pngChunk("fcTL",
            be32(sequence++) + be32(Side) + be32(Side) + be32(0) + be32(0) + be16(2) + be16(100)
                + QByteArray(2, '\0'));
        const QColor colour = colourOf(i);
        QByteArray rows;
        for (int y = 0; y < Side; ++y) {
            rows += '\0';
            for (int x = 0; x < Side; ++x) {
                rows += char(colour.red());
                rows += char(colour.green());
                rows += char(colour.blue());
            }
        }
        QByteArray packed(qsizetype(compressBound(uLong(rows.size()))), '\0');
        uLongf packedSize = uLongf(packed.size());
        compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef *>(rows.constData()), uLong(rows.size()));
        packed.truncate(qsizetype(packedSize));
        png += i == 0 ? pngChunk("IDAT", packed) : pngChunk("fdAT", be32(sequence++) + packed);
    }
    return png + pngChunk("IEND", {});
}

// The animation as a lossless JPEG XL made by cjxl.
QString animatedJxl(TestDir &dir, const QString &name, int frames, const std::function<QColor(int)> &colourOf)
{
    const QString png = dir.makeFile(name + QStringLiteral(".png"), animatedPng(frames, colourOf));
    const QString jxl = dir.path(name + QStringLiteral(".jxl"));
    return PhotoKinds::runTool(QStringLiteral("cjxl"),
               {png, jxl, QStringLiteral("-d"), QStringLiteral("0"), QStringLiteral("--num_threads=0")})
        ? jxl
        : QString();
}

} // namespace

// An animated JPEG XL plays while it is shown, frame after frame, and stops when hidden.
void PhotoKindsTest::animatedJxlPlaysWhileShown()
{
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    const QString path = animatedJxl(m_dir, QStringLiteral("moving"), 3, [&](int i) { return colours[i]; });
    QVERIFY(!path.isEmpty());
    TPicture picture;
    picture.loadFromFile(path);
    auto *jxl = qobject_cast<TJxlImage *>(picture.graphic());
    QVERIFY(jxl);
    QCOMPARE(jxl->frameCount(), 3);
    QCOMPARE(QSize(jxl->width(), jxl->height()), QSize(8, 8));
    QCOMPARE(jxl->toImage().pixelColor(4, 4), QColor(Qt::red));
    QVERIFY(!jxl->animating());
    QList<QColor> seen;
    connect(jxl, &TGraphic::changed, this, [&] { seen << jxl->toImage().pixelColor(4, 4); });
    jxl->setShown(true);
    QVERIFY(jxl->animating());
    // Green, blue, then red again from the start.
    QTRY_VERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
    QCOMPARE(seen.mid(0, 3), QList<QColor>({Qt::green, Qt::blue, Qt::red}));
    jxl->setShown(false);
    QVERIFY(!jxl->animating());
}

void PhotoKindsTest::animationOfManyFramesOrCutShort_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("cutShort");
    QTest::newRow("10000 frames") << 10000 << false;
    QTest::newRow("cut short in its frames") << 40 << true;
}

// However many frames an animation has, one is decoded at a time: 10,000 play within what a still
// picture of their size takes. One cut short among its frames shows those before the cut, then stays.
void PhotoKindsTest::animationOfManyFramesOrCutShort()
{
    QFETCH(int, frames);
    QFETCH(bool, cutShort);
    const QString made = animatedJxl(m_dir, QStringLiteral("many%1").arg(frames), frames,
        [](int i) { return QColor((i * 37) % 256, (i * 91) % 256, (i * 13) % 256); });
    QVERIFY(!made.isEmpty());
    QByteArray bytes = readFile(made);
    if (cutShort)
        bytes.truncate(bytes.size() * 3 / 4);
    TJxlImage jxl;
    jxl.loadFromBytes(bytes);
    QCOMPARE(QSize(jxl.width(), jxl.height()), QSize(8, 8));
    QVERIFY(jxl.frameCount() > 1);
    if (!cutShort)
        QCOMPARE(jxl.frameCount(), frames);
    int changes = 0;
    connect(&jxl, &TGraphic::changed, this, [&] { ++changes; });
    jxl.setShown(true);
    if (cutShort) {
        // Its last whole frame stays shown.
        QTRY_VERIFY_WITH_TIMEOUT(!jxl.animating(), 30000);
        QVERIFY(changes > 1 && changes < frames);
        QVERIFY(!jxl.toImage().isNull());
    } else {
        QTRY_VERIFY(changes >= 5);
        QVERIFY(jxl.animating());
    }
}

// The enlarged view asks the read-ahead again for the file it shows: that is no key pressed, and
// the neighbours of photos slower to decode than a key repeats still come.
void PhotoKindsTest::fileAskedForAgainKeepsTheNeighboursComing()
{
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << m_dir.path(QStringLiteral("pace%1.heic").arg(i));
        QVERIFY(QFile::copy(m_seven.at(0), paths.last()));
    }
    // Each decode of the read-ahead takes a full-size photo's time.
    DecodedPictures::setDecodeWatcher([] {
        if (QThread::currentThread() != qApp->thread())
            QThread::msleep(200);
    });
    const auto cleanUp = qScopeGuard([] { DecodedPictures::setDecodeWatcher(nullptr); });
    DecodePool decodes;
    const auto readAhead = std::make_shared<PictureReadAhead>(decodes);
    const auto fullSize = [](QSize) { return 8; };
    readAhead->request(paths[0], {paths[1]}, fullSize);
    readAhead->waitUntilIdle();
    readAhead->request(paths[1], {paths[2], paths[0]}, fullSize);
    readAhead->request(paths[1], {paths[2], paths[0]}, fullSize);
    readAhead->waitUntilIdle();
    QVERIFY(readAhead->holds(paths[2]));
}

void PhotoKindsTest::exifThumbnailShownWhenLargeEnough_data()
{
    QTest::addColumn<bool>("jxl");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("fromThumbnail");
    QTest::newRow("heic, covered") << false << QSize(150, 112) << true;
    QTest::newRow("heic, larger than the thumbnail") << false << QSize(320, 240) << false;
    QTest::newRow("jxl, covered") << true << QSize(150, 112) << true;
    QTest::newRow("jxl, larger than the thumbnail") << true << QSize(320, 240) << false;
}

// A preview smaller than the EXIF block's thumbnail takes the thumbnail, a small JPEG, without
// decoding the picture; a larger one decodes the picture.
void PhotoKindsTest::exifThumbnailShownWhenLargeEnough()
{
    QFETCH(bool, jxl);
    QFETCH(QSize, shown);
    QFETCH(bool, fromThumbnail);
    QImage red(160, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString jpeg = m_dir.makeFile(QStringLiteral("thumbed.jpg"),
        TaggedPhoto::withMarkers(JpegCodec::encode(PhotoKinds::source(QSize(640, 480), false), 95),
            exifWithThumbnail(JpegCodec::encode(red, 95))));
    const QString path = m_dir.path(jxl ? QStringLiteral("thumbed.jxl") : QStringLiteral("thumbed.heic"));
    QVERIFY(jxl ? PhotoKinds::jxlEncode(jpeg, path) : PhotoKinds::heifEncode(jpeg, path));
    static std::atomic<int> decodes;
    decodes = 0;
    DecodedPictures::setDecodeWatcher([] { ++decodes; });
    const auto cleanUp = qScopeGuard([] { DecodedPictures::setDecodeWatcher(nullptr); });
    const DecodedPicture picture
        = DecodedPictures::readShown(*PictureFile::open(path), [shown](QSize) { return shown; });
    QCOMPARE(decodes.load(), fromThumbnail ? 0 : 1);
    if (fromThumbnail) {
        QCOMPARE(picture.image.size(), QSize(160, 120));
        QCOMPARE(picture.natural, QSize(640, 480));
        const QColor middle = picture.image.pixelColor(80, 60);
        QVERIFY(middle.red() > 240 && middle.green() < 16 && middle.blue() < 16);
        QVERIFY(picture.carried.exif.startsWith(QByteArray("Exif\0\0", 6)));
    } else {
        QCOMPARE(picture.image.size(), QSize(640, 480));
    }
}

void PhotoKindsTest::failureFoundAheadIsNotDecodedAgain_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("heic") << 0;
    QTest::newRow("jxl") << 5;
}

// What the read-ahead's decoder said of a file is what its picture reports: the window's thread
// does not decode it again to find out.
void PhotoKindsTest::failureFoundAheadIsNotDecodedAgain()
{
    QFETCH(int, index);
    static std::atomic<int> decodes;
    decodes = 0;
    DecodedPictures::setDecodeWatcher([] { ++decodes; });
    const auto cleanUp = qScopeGuard([] { DecodedPictures::setDecodeWatcher(nullptr); });
    TPicture picture;
    picture.loadFromFile(m_seven.at(index), TGraphic::Pixels::Later);
    auto *pending = qobject_cast<TDecodedImage *>(picture.graphic());
    QVERIFY(pending && pending->pending());
    QSignalSpy failed(pending, &TDecodedImage::decodeFailed);
    const QString said = QStringLiteral("Image incorrecte (vue d'avance)");
    pending->setPixelSource([said] {
        return TDecodedImage::Offer {TDecodedImage::Offer::State::Never, {}, said};
    });
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), said);
    QVERIFY(!pending->pending());
    QCOMPARE(decodes.load(), 0);
    // A job asked for the whole picture meanwhile is told the same.
    try {
        pending->wholeSource()();
        QFAIL("the whole picture was made");
    } catch (const Exception &error) {
        QCOMPARE(error.message(), said);
    }
    QCOMPARE(decodes.load(), 0);
}

BRINDLEWICK_TEST_MAIN(PhotoKindsTest)
#include "tst_photokinds.moc"
