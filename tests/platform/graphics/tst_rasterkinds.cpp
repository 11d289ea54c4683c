// TIFF through libtiff and still WebP through libwebp: each coding of a TIFF a scanner or a photo
// program writes reads as its picture, upright by its orientation tag; a preview takes a TIFF's
// smallest reduced copy that covers it, or libwebp's scaled output; a TIFF's own EXIF goes into
// its JPEG; and hostile files end in the loader's error or a picture within the budget.

#include "platform/graphics/ApngFrames.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/ExifData.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/TRasterImage.h"
#include "platform/graphics/TiffCodec.h"
#include "platform/graphics/WebPCodec.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"
#include "tests/support/ExpectError.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"
#include "tests/support/TiffFiles.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <sys/resource.h>
#include <zlib.h>

// Puts picture files through the loader and compares what comes back with the image they were made
// from: its size, some or all of its pixels, its carried EXIF or the error raised. Inputs are
// TIFFs written by TiffFiles, WebP and PNG bytes assembled here around pictures Qt encodes, and
// seed files read from the fuzz corpus. Qt Test calls a slot ending in _data first and then runs
// the slot of the same name once per row, so the column names must match the QFETCH names. The
// tests write into one shared test directory. The metatype declarations let the two enums travel
// as column values.
Q_DECLARE_METATYPE(TiffFiles::Colours)
Q_DECLARE_METATYPE(TiffFiles::Levels)

class RasterKindsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds private slots by name and runs them as tests, so renaming one half of a pair
    // cuts the test off from its rows.
    void tiffCodings_data();
    void tiffCodings();
    void tiffOrientation_data();
    void tiffOrientation();
    void previewTakesTheSmallestCoveringCopy_data();
    void previewTakesTheSmallestCoveringCopy();
    void tiffExifGoesIntoTheJpeg();
    void webpScaledForThePreview_data();
    void webpScaledForThePreview();
    void hostileFiles_data();
    void hostileFiles();
    void fuzzSeedsRead_data();
    void fuzzSeedsRead();
    void animatedPngPlaysWhileShown();
    void longAnimatedPngPlaysInAFramesMemory();
    void animatedPngSeeds_data();
    void animatedPngSeeds();

private:
    static QByteArray readFile(const QString &path);
    // Shared by all rows of the run: a test with a fixed file name, such as coded.tif, writes that
    // name again for its next row.
    TestDir m_dir;
};

// An unreadable file gives an empty array and no error, which is why fuzzSeedsRead checks for
// emptiness before it decodes.
QByteArray RasterKindsTest::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Four quarters in colours that every coding holds (CMYK's and grey's included).
QImage quarters(QSize size, bool grey = false)
{
    QImage image = TaggedPhoto::quarters(size);
    // Going through Grayscale8 and back drops the colour from the reference too. Otherwise the
    // comparison with a grey TIFF would measure the missing colour and not the decoding.
    return grey ? image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32)
                : image;
}

// Rounds up, so the size asked for is never smaller than the exact share: one eighth of 400 x 300
// is 50 x 37.5 and gives 50 x 38; three eighths gives 150 x 113.
QSize covering(QSize natural, int eighths)
{
    return {(natural.width() * eighths + 7) / 8, (natural.height() * eighths + 7) / 8};
}

} // namespace

void RasterKindsTest::tiffCodings_data()
{
    // The values streamed into a row below must come in the order in which the columns are added
    // here.
    QTest::addColumn<TiffFiles::Colours>("colours");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<int>("compression");
    using C = TiffFiles::Colours;
    QTest::newRow("rgb 8 strips") << C::Rgb << 8 << false << int(COMPRESSION_NONE);
    QTest::newRow("rgb 8 tiles lzw") << C::Rgb << 8 << true << int(COMPRESSION_LZW);
    QTest::newRow("rgb 8 tiles") << C::Rgb << 8 << true << int(COMPRESSION_NONE);
    QTest::newRow("rgb 16 strips deflate") << C::Rgb << 16 << false << int(COMPRESSION_ADOBE_DEFLATE);
    QTest::newRow("rgb 16 tiles") << C::Rgb << 16 << true << int(COMPRESSION_NONE);
    QTest::newRow("grey 8") << C::Grey << 8 << false << int(COMPRESSION_NONE);
    QTest::newRow("grey 8 tiles") << C::Grey << 8 << true << int(COMPRESSION_NONE);
    QTest::newRow("grey 16 lzw") << C::Grey << 16 << false << int(COMPRESSION_LZW);
    QTest::newRow("cmyk 8") << C::Cmyk << 8 << false << int(COMPRESSION_NONE);
    QTest::newRow("cmyk 8 tiles") << C::Cmyk << 8 << true << int(COMPRESSION_LZW);
    QTest::newRow("rgba 8") << C::Rgba << 8 << false << int(COMPRESSION_NONE);
}

void RasterKindsTest::tiffCodings()
{
    QFETCH(TiffFiles::Colours, colours);
    QFETCH(int, bits);
    QFETCH(bool, tiled);
    QFETCH(int, compression);
    const bool grey = colours == TiffFiles::Colours::Grey;
    QImage source = quarters(QSize(40, 30), grey);
    if (colours == TiffFiles::Colours::Rgba) {
        // The conversion comes before the hole is painted, because a pixel can only be made
        // transparent in a format that has an alpha channel. The hole is 20 x 10 pixels in the
        // middle of the 40 x 30 picture.
        source = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 30; ++x)
                source.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    TiffFiles::Options options;
    options.colours = colours;
    options.bits = bits;
    options.tiled = tiled;
    options.compression = uint16_t(compression);
    const QString path = m_dir.path(QStringLiteral("coded.tif"));
    QVERIFY(TiffFiles::write(path, source, options));

    TPicture picture;
    picture.loadFromFile(path);
    // Compares the exact class name; a qobject_cast would also let a subclass through.
    QCOMPARE(QByteArray(picture.graphic()->metaObject()->className()), QByteArray("TRasterImage"));
    QCOMPARE(QSize(picture.width(), picture.height()), QSize(40, 30));
    const QImage shown = picture.graphic()->toImage();
    // Both sides are laid over white first, so whatever colour a fully transparent pixel holds
    // does not count as a difference.
    const double quality = psnr(DecodedPicture::overWhite(source), DecodedPicture::overWhite(shown));
    // CMYK goes through the library's own conversion, which rounds each ink.
    QVERIFY2(
        quality >= (colours == TiffFiles::Colours::Cmyk ? 30 : 45), qPrintable(QString::number(quality)));
    const auto *decoded = qobject_cast<const TDecodedImage *>(picture.graphic());
    // Checked in both directions: RGBA has to report its alpha, and the fourth channel of CMYK
    // must not be taken for one.
    QCOMPARE(decoded->hasAlpha(), colours == TiffFiles::Colours::Rgba);
}

void RasterKindsTest::tiffOrientation_data()
{
    QTest::addColumn<int>("orientation");
    // The orientation tag has eight values: 1 is upright, 2 to 4 mirror or half-turn the picture,
    // and 5 to 8 also swap its sides.
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("%d", orientation) << orientation;
}

void RasterKindsTest::tiffOrientation()
{
    QFETCH(int, orientation);
    const QImage stored = quarters(QSize(40, 20));
    TiffFiles::Options options;
    options.orientation = orientation;
    const QString path = m_dir.path(QStringLiteral("turned.tif"));
    QVERIFY(TiffFiles::write(path, stored, options));
    // From 5 on, width and height change places, so the stored 40 x 20 must come out as 20 x 40.
    const QSize upright = orientation >= 5 ? QSize(20, 40) : QSize(40, 20);
    {
        // The header alone says the upright size, as the preview asks it first.
        TPicture pending;
        // Loaded into a picture of its own, so that the full load further down starts from
        // nothing.
        pending.loadFromFile(path, TGraphic::Pixels::Later);
        QCOMPARE(QSize(pending.width(), pending.height()), upright);
    }
    TPicture picture;
    picture.loadFromFile(path);
    const QImage image = picture.graphic()->toImage();
    QCOMPARE(image.size(), upright);
    const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
    // The samples lie one pixel in from the edges, well within their quarters. The comparison is
    // exact, so a picture turned the wrong way cannot pass as a rounding difference.
    QCOMPARE(QColor(image.pixel(1, 1)), corners.topLeft);
    QCOMPARE(QColor(image.pixel(image.width() - 2, 1)), corners.topRight);
    QCOMPARE(QColor(image.pixel(1, image.height() - 2)), corners.bottomLeft);
    QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)), corners.bottomRight);
}

void RasterKindsTest::previewTakesTheSmallestCoveringCopy_data()
{
    QTest::addColumn<TiffFiles::Levels>("levels");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("eighths");
    // The size of the image the preview must end up holding, which may be larger than the size it
    // asked for.
    QTest::addColumn<QSize>("held");
    using L = TiffFiles::Levels;
    // A 400 x 300 page with copies of 200 x 150, 100 x 75 and 50 x 38.
    QTest::newRow("subifds, an eighth") << L::SubIfds << 1 << 1 << QSize(50, 38);
    // The request is exactly 100 x 75: a copy of the same size already counts as covering it.
    QTest::newRow("subifds, a quarter") << L::SubIfds << 1 << 2 << QSize(100, 75);
    // The request is 150 x 113, just too large for the 100 x 75 copy, so the next one up is taken.
    QTest::newRow("subifds, three eighths") << L::SubIfds << 1 << 3 << QSize(200, 150);
    // The request is 250 x 188, which the largest copy of 200 x 150 does not cover, so only the
    // page is left.
    QTest::newRow("subifds, five eighths: the page") << L::SubIfds << 1 << 5 << QSize(400, 300);
    QTest::newRow("directories, a quarter") << L::Directories << 1 << 2 << QSize(100, 75);
    // Orientation 6 makes the page 300 x 400 upright, so a quarter is 75 x 100 while the copy is
    // stored as 100 x 75. The choice has to be made with both sizes turned the same way.
    QTest::newRow("turned, a quarter") << L::SubIfds << 6 << 2 << QSize(75, 100);
    QTest::newRow("no copies: the page") << L::None << 1 << 1 << QSize(400, 300);
    // The minus sign is only a flag for uncompressed tiles; the share is still two eighths.
    QTest::newRow("tiled, a quarter") << L::SubIfds << 1 << -2 << QSize(100, 75);
}

void RasterKindsTest::previewTakesTheSmallestCoveringCopy()
{
    QFETCH(TiffFiles::Levels, levels);
    QFETCH(int, orientation);
    QFETCH(int, eighths);
    QFETCH(QSize, held);
    TiffFiles::Options options;
    options.levels = levels;
    options.reducedCopies = levels == TiffFiles::Levels::None ? 0 : 3;
    options.orientation = orientation;
    // A negative share: the same in uncompressed tiles.
    options.compression = eighths < 0 ? COMPRESSION_NONE : COMPRESSION_LZW;
    options.tiled = eighths < 0;
    // The sign may be dropped only now, after compression and tiling have both been chosen from
    // it.
    eighths = qAbs(eighths);
    const QImage page = quarters(QSize(400, 300));
    const QString path = m_dir.path(QStringLiteral("levels.tif"));
    QVERIFY(TiffFiles::write(path, page, options));
    const QSize natural = orientation >= 5 ? QSize(300, 400) : QSize(400, 300);

    // As the read-ahead reads it for the pane: from the file, at the size shown.
    const DecodedPicture shown = DecodedPictures::readShown(
        *PictureFile::open(path), [&](QSize size) { return covering(size, eighths); });
    QCOMPARE(shown.image.size(), held);
    // An unset natural size is accepted when the image itself is as large as the page; a reduced
    // image has to name the size it was reduced from.
    QCOMPARE(shown.natural.isValid() ? shown.natural : shown.image.size(), natural);
    const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
    // Copies are made by scaling and may shift a colour slightly, so each channel may differ by up
    // to 29 levels. The samples at 2 and at size minus 3 stay inside their quarters even in the 50
    // x 38 copy, where a quarter is 25 x 19.
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 30 && qAbs(a.green() - b.green()) < 30
            && qAbs(a.blue() - b.blue()) < 30;
    };
    QVERIFY(near(shown.image.pixel(2, 2), corners.topLeft));
    QVERIFY(near(shown.image.pixel(held.width() - 3, held.height() - 3), corners.bottomRight));
    // The whole picture, for the enlarged view or a conversion, is always the page.
    QCOMPARE(TRasterImage::decode(readFile(path), PictureKinds::Kind::Tiff).image.size(), natural);
}

void RasterKindsTest::tiffExifGoesIntoTheJpeg()
{
    TiffFiles::Options options;
    // Orientation 6 is a quarter turn, so the block would still say 6 if the tag were merely
    // copied along with the date.
    options.orientation = 6;
    options.dateTaken = TaggedPhoto::DateTaken;
    const QString path = m_dir.path(QStringLiteral("dated.tif"));
    QVERIFY(TiffFiles::write(path, quarters(QSize(40, 20)), options));
    const DecodedPicture picture = DecodedPictures::readFile(path);
    const QByteArray &exif = picture.carried.exif;
    QVERIFY(ExifData::isExif(exif));
    QVERIFY(exif.contains(TaggedPhoto::DateTaken));
    // Written upright: orientation 1, and the upright size once the JPEG's writer tells it.
    QCOMPARE(ExifData::orientation(exif), int(ExifData::Upright));
    QByteArray written;
    QBuffer device(&written);
    device.open(QIODevice::WriteOnly);
    JpegCodec::encodeTo(picture.image, device, 90, picture.carried);
    // Cuts from the Exif signature onwards, so the date and orientation are looked up in what the
    // JPEG really carries and not in the block handed to the encoder.
    const QByteArray inJpeg = written.mid(written.indexOf("Exif"));
    QVERIFY(inJpeg.contains(TaggedPhoto::DateTaken));
    // The pixels have already been turned. If the tag still said 6, a viewer would turn them a
    // second time.
    QCOMPARE(ExifData::orientation(inJpeg), int(ExifData::Upright));
    QCOMPARE(picture.image.size(), QSize(20, 40));

    // A TIFF with none of these tags carries no block at all.
    const QString plain = m_dir.path(QStringLiteral("plain.tif"));
    QVERIFY(TiffFiles::write(plain, quarters(QSize(8, 8))));
    QVERIFY(DecodedPictures::readFile(plain).carried.exif.isEmpty());
}

void RasterKindsTest::webpScaledForThePreview_data()
{
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("eighths");
    QTest::addColumn<QSize>("held");
    QTest::newRow("lossy, a quarter") << false << 2 << QSize(100, 75);
    QTest::newRow("alpha, an eighth") << true << 1 << QSize(50, 38);
    // Eight eighths ask for the full 400 x 300, so here nothing may be scaled down.
    QTest::newRow("shown whole") << false << 8 << QSize(400, 300);
}

void RasterKindsTest::webpScaledForThePreview()
{
    QFETCH(bool, alpha);
    QFETCH(int, eighths);
    QFETCH(QSize, held);
    QImage source = quarters(QSize(400, 300));
    if (alpha) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 100; y < 200; ++y)
            for (int x = 100; x < 300; ++x)
                source.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes WebP losslessly at quality 100, so the alpha row exercises lossless data and the
    // other rows lossy data.
    QVERIFY(source.save(&buffer, "WEBP", alpha ? 100 : 90));
    const QString path = m_dir.makeFile(QStringLiteral("scaled.webp"), webp);
    const DecodedPicture shown = DecodedPictures::readShown(
        *PictureFile::open(path), [&](QSize size) { return covering(size, eighths); });
    QCOMPARE(shown.image.size(), held);
    QCOMPARE(shown.natural.isValid() ? shown.natural : shown.image.size(), QSize(400, 300));
    QCOMPARE(shown.image.hasAlphaChannel(), alpha);
    // The reference is stretched to exactly the held size. Keeping the proportions would miss 50 x
    // 38, since an eighth of 300 is 37.5, and the two images could not be compared pixel by pixel.
    const double quality = psnr(
        DecodedPicture::overWhite(source.scaled(held, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
        DecodedPicture::overWhite(shown.image));
    // The limit is low because two different scalers disagree along the hard colour edges; 22 dB
    // still means a root mean square error of about 20 levels, which a misplaced or wrongly
    // coloured picture would exceed.
    QVERIFY2(quality > 22, qPrintable(QString::number(quality)));
}

namespace {

// The size field counts only what follows it, so the eight bytes of the tag and the field itself
// are left out. The body has to begin with the WEBP form type.
QByteArray riff(const QByteArray &body)
{
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(body.size()), size.data());
    return QByteArray("RIFF") + size + body;
}

// RIFF chunks start at even offsets, so an odd payload gets a zero byte that the size field does
// not count. A payload of 5 bytes is stored with size 5 and takes 4 + 4 + 5 + 1 = 14 bytes.
QByteArray chunk(const QByteArray &fourcc, const QByteArray &payload)
{
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(payload.size()), size.data());
    return fourcc + size + payload + (payload.size() & 1 ? QByteArray(1, '\0') : QByteArray());
}

// An animation of `frames` frames of 4 x 4 pixels, each one the same small still picture.
QByteArray animatedWebp(int frames)
{
    QImage still(4, 4, QImage::Format_RGB32);
    still.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, "WEBP", 100);
    // The frame header stores width and height less one, in three bytes each from offsets 6 and 9,
    // so 3 stands for 4 pixels. The duration in milliseconds starts at offset 12.
    QByteArray header(16, '\0');
    header[6] = 3;
    header[9] = 3;
    header[12] = 10;
    // The first 12 bytes of the still file are its RIFF tag, size and form type. A frame holds
    // only the chunks after them.
    const QByteArray frame = chunk("ANMF", header + bytes.mid(12));
    // The explicit length of 10 is needed because the literal contains zero bytes, at the first of
    // which a plain C string would end.
    QByteArray body = QByteArray("WEBP") + chunk("VP8X", QByteArray("\x02\0\0\0\x03\0\0\x03\0\0", 10))
        + chunk("ANIM", QByteArray(6, '\0'));
    for (int i = 0; i < frames; ++i)
        body += frame;
    return riff(body);
}

// An animated WebP whose canvas claims `size`: the library reads it from the extended header.
QByteArray webpClaiming(QSize size)
{
    QByteArray bytes = animatedWebp(1);
    // The canvas width starts at byte 24: 12 bytes of file header, 8 of chunk header and 4 of
    // flags; the height follows at 27. Both are stored less one in little-endian order, so 65535
    // becomes 65534, the bytes FE FF 00. The frame inside stays 4 x 4; only the claim grows.
    for (int i = 0; i < 3; ++i) {
        bytes[24 + i] = char((size.width() - 1) >> (8 * i));
        bytes[27 + i] = char((size.height() - 1) >> (8 * i));
    }
    return bytes;
}

} // namespace

void RasterKindsTest::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    // An empty message means that any text will do as long as the file is refused.
    QTest::addColumn<QString>("message");
    const QString tooLarge = PictureBudget::tooLargeText(QSize(65535, 65535));
    QTest::newRow("webp claiming 65535 x 65535")
        << "huge.webp" << webpClaiming(QSize(65535, 65535)) << true << tooLarge;
    QTest::newRow("webp of 10000 frames") << "many.webp" << animatedWebp(10000) << false << QString();

    // A TIFF with 2000 reduced copies in its chain, a tile claiming all of memory, and cuts.
    TiffFiles::Options many;
    many.levels = TiffFiles::Levels::Directories;
    many.reducedCopies = 2000;
    const QString chain = m_dir.path(QStringLiteral("chain.tif"));
    TiffFiles::write(chain, quarters(QSize(64, 48)), many);
    QTest::newRow("tiff with 2000 copies") << "chain.tif" << readFile(chain) << false << QString();
    TiffFiles::Options tiled;
    tiled.tiled = true;
    const QString tiles = m_dir.path(QStringLiteral("tiles.tif"));
    TiffFiles::write(tiles, quarters(QSize(64, 48)), tiled);
    QByteArray hugeTile = readFile(tiles);
    // Its tile width and length (tags 322 and 323, SHORT or LONG) set to 65520.
    const quint32 ifd = qFromLittleEndian<quint32>(hugeTile.constData() + 4);
    // A classic TIFF holds the offset of its first directory at byte 4. The directory starts with
    // a two-byte count, followed by entries of 12 bytes: tag, type, value count and value.
    const int count = qFromLittleEndian<quint16>(hugeTile.constData() + ifd);
    for (int i = 0; i < count; ++i) {
        char *entry = hugeTile.data() + ifd + 2 + 12 * i;
        const quint16 tag = qFromLittleEndian<quint16>(entry);
        if (tag == 322 || tag == 323) {
            // Type 4 is LONG. Rewriting type and count along with the value makes the full 32-bit
            // number valid whether the writer had chosen SHORT or LONG.
            qToLittleEndian(quint16(4), entry + 2);
            qToLittleEndian(quint32(1), entry + 4);
            qToLittleEndian(quint32(65520), entry + 8);
        }
    }
    QTest::newRow("tiff tile claiming 65520 x 65520") << "tile.tif" << hugeTile << true << QString();
    // A few kilobytes claiming a page of 12000 x 12000: within the budget, beyond what they paint.
    QByteArray hugePage = readFile(tiles);
    // The directory offset and count found above still apply, as these bytes were read from the
    // same file. They are a fresh copy, so the huge tile size is not in them.
    for (int i = 0; i < count; ++i) {
        char *entry = hugePage.data() + ifd + 2 + 12 * i;
        const quint16 tag = qFromLittleEndian<quint16>(entry);
        // Tags 256 and 257 are the width and length of the page; the tile size stays as written.
        if (tag == 256 || tag == 257) {
            qToLittleEndian(quint16(4), entry + 2);
            qToLittleEndian(quint32(1), entry + 4);
            qToLittleEndian(quint32(12000), entry + 8);
        }
    }
    // The expected text names the file's size too. The entries were patched in place, so that size
    // is the same as before.
    QTest::newRow("tiff page beyond its bytes")
        << "page.tif" << hugePage << true
        << PictureBudget::beyondFileText(QSize(12000, 12000), hugePage.size());
    const QByteArray whole = readFile(tiles);
    QTest::newRow("tiff cut in its pixels")
        << "cut.tif" << whole.left(whole.size() - 200) << true << QString();
    // A TIFF header is 8 bytes long, so a cut at 6 falls in the middle of the directory's offset.
    QTest::newRow("tiff cut in its header") << "cut2.tif" << whole.left(6) << true << QString();
}

void RasterKindsTest::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    const QString path = m_dir.makeFile(name, bytes);
    TPicture picture;
    const auto error = errorFrom<EInvalidGraphic>([&] { picture.loadFromFile(path); });
    QCOMPARE(bool(error), refused);
    if (error && !message.isEmpty())
        QCOMPARE(error->message(), message);
    // A file that is let through must also give pixels, not just load without an error.
    if (!refused) {
        QVERIFY(!picture.empty());
        QVERIFY(!picture.graphic()->toImage().isNull());
    }
    // Read for the preview at a tenth of its size: the same verdict, never more than the budget.
    const auto shown
        = [&] { DecodedPictures::readShown(*PictureFile::open(path), [](QSize size) { return size / 10; }); };
    // The reading happens here, when errorFrom calls the lambda. A tenth of the 4 x 4 WebP rounds
    // to 0 x 0, so the row of many frames also tries an empty request.
    QCOMPARE(bool(errorFrom<EInvalidGraphic>(shown)), refused);
}

void RasterKindsTest::fuzzSeedsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("upright");
    // A third of 32 x 24 rounds to 11 x 8, which a 16 x 12 copy covers. Seeds without a usable
    // copy give the whole page, so both size columns are then equal.
    QTest::addColumn<QSize>("shownAtAThird");
    // The fuzz target's seeds of each coding are pictures the decoder reads, not refusals only.
    QTest::newRow("rgb16") << "rgb16.tif" << QSize(9, 7) << QSize(9, 7);
    QTest::newRow("cmyk") << "cmyk.tif" << QSize(9, 7) << QSize(9, 7);
    QTest::newRow("tiles-turned") << "tiles-turned.tif" << QSize(18, 20) << QSize(18, 20);
    QTest::newRow("grey-tiles") << "grey-tiles.tif" << QSize(33, 17) << QSize(33, 17);
    QTest::newRow("reduced-subifd") << "reduced-subifd.tif" << QSize(32, 24) << QSize(16, 12);
    QTest::newRow("reduced-chain") << "reduced-chain.tif" << QSize(32, 24) << QSize(16, 12);
    // The copy's claimed size would cover any request, yet the page must be taken and the file
    // still read.
    QTest::newRow("reduced-claims-65535") << "reduced-claims-65535.tif" << QSize(32, 24) << QSize(32, 24);
    // Two hundred copies of 2 x 2 after the page: a few are looked at, none covers a third.
    QTest::newRow("long-chain") << "long-chain.tif" << QSize(32, 24) << QSize(32, 24);
}

void RasterKindsTest::fuzzSeedsRead()
{
    QFETCH(QString, name);
    QFETCH(QSize, upright);
    QFETCH(QSize, shownAtAThird);
    // FUZZSEEDS comes from the build and must be a string literal, since it is joined to the next
    // literal before QStringLiteral sees it.
    const QByteArray bytes = readFile(QStringLiteral(FUZZSEEDS "/tiff/") + name);
    QVERIFY(!bytes.isEmpty());
    const TiffCodec::Input input = TiffCodec::Input::of(bytes);
    QCOMPARE(TiffCodec::decode(input).image.size(), upright);
    const DecodedPicture shown = TiffCodec::decode(input, [](QSize natural) { return natural / 3; });
    QCOMPARE(shown.image.size(), shownAtAThird);
}

namespace {

// The length counts the data alone, while the checksum covers type and data but not the length,
// hence the 4 bytes skipped. A chunk without data, such as IEND, is 12 bytes long.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4))),
        crc.data());
    return chunk + crc;
}

QByteArray big32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An animated PNG of 8 x 8 frames in `colours`, each shown 20 ms, put together from the picture
// data of still PNGs written by Qt: the first frame is the picture's own, the others follow it.
QByteArray animatedPng(const QList<QColor> &colours)
{
    QByteArray header, out;
    // One counter runs through the control and the data chunks together. With one data chunk per
    // picture, three frames use 0 for the first control, 1 and 2 for the second frame, and 3 and 4
    // for the third.
    quint32 sequence = 0;
    for (int i = 0; i < colours.size(); ++i) {
        QImage still(8, 8, QImage::Format_RGB32);
        still.fill(colours.at(i));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        still.save(&buffer, "PNG");
        // The 33 bytes are 8 of signature and 25 of IHDR. The animation chunk must stand before
        // the first IDAT; its second number is the count of rounds, where 0 means without end. The
        // list needs at least one colour, as the signature is written only with the first.
        if (i == 0) {
            header = png.left(33); // the signature and the header chunk
            out = header + pngChunk("acTL", big32(quint32(colours.size())) + big32(0));
        }
        const QByteArray control = big32(sequence++) + big32(8) + big32(8) + big32(0) + big32(0)
            + QByteArray("\x00\x02\x00\x64\x00\x00", 6); // 2/100 s, no dispose, source
        out += pngChunk("fcTL", control);
        // Steps from chunk to chunk: each takes 12 bytes for length, type and checksum besides its
        // data. Chunks other than IDAT are passed over, the still's IEND among them, so that a
        // single IEND closes the whole file.
        for (qsizetype at = 33; at + 12 <= png.size();) {
            const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
            if (png.mid(at + 4, 4) == "IDAT") {
                const QByteArray data = png.mid(at + 8, length);
                // The first frame stays in IDAT, where a reader that knows nothing of animation
                // finds a normal picture. Later frames go into fdAT, whose data starts with the
                // sequence number.
                out += i == 0 ? pngChunk("IDAT", data) : pngChunk("fdAT", big32(sequence++) + data);
            }
            at += 12 + qsizetype(length);
        }
    }
    return out + pngChunk("IEND", {});
}

} // namespace

void RasterKindsTest::animatedPngPlaysWhileShown()
{
    const QString path
        = m_dir.makeFile(QStringLiteral("moving.png"), animatedPng({Qt::red, Qt::green, Qt::blue}));
    TPicture picture;
    picture.loadFromFile(path);
    auto *png = qobject_cast<TRasterImage *>(picture.graphic());
    QVERIFY(png);
    QCOMPARE(png->frameCount(), 3);
    QCOMPARE(QColor(png->toImage().pixel(4, 4)), QColor(Qt::red));
    // Loading alone must not start the playing; only setShown does.
    QVERIFY(!png->animating());
    QSet<QRgb> seen;
    // Connected before setShown, so that no change is missed. A colour enters the set only through
    // a signal, the red of the first frame included.
    connect(&picture, &TPicture::changed, this, [&] { seen.insert(png->toImage().pixel(4, 4)); });
    png->setShown(true);
    QVERIFY(png->animating());
    // QTRY_COMPARE keeps the event loop running while it waits, which the frame changes need to be
    // delivered.
    QTRY_COMPARE(seen, (QSet<QRgb> {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}));
    png->setShown(false);
    QVERIFY(!png->animating());
    // Round after round, as a GIF loops.
    seen.clear();
    png->setShown(true);
    QTRY_COMPARE(seen.size(), 3);
}

void RasterKindsTest::longAnimatedPngPlaysInAFramesMemory()
{
    // Ten thousand frames: read one at a time as shown, never all of them.
    QList<QColor> colours;
    for (int i = 0; i < 10000; ++i)
        colours << QColor::fromHsv(i % 360, 200, 200);
    const QString path = m_dir.makeFile(QStringLiteral("long.png"), animatedPng(colours));
    // ru_maxrss is a high-water mark that never falls. Taking the first reading after the file has
    // been built keeps the memory used for building it out of the difference.
    struct rusage before { };
    ::getrusage(RUSAGE_SELF, &before);
    TPicture picture;
    picture.loadFromFile(path);
    auto *png = qobject_cast<TRasterImage *>(picture.graphic());
    QVERIFY(png);
    QCOMPARE(png->frameCount(), 10000);
    QSignalSpy changed(&picture, &TPicture::changed);
    png->setShown(true);
    // Five changes are enough to show that it plays; waiting for all 10000 frames at 20 ms each
    // would take over three minutes.
    QTRY_VERIFY(changed.count() >= 5);
    png->setShown(false);
    struct rusage after { };
    ::getrusage(RUSAGE_SELF, &after);
    // Linux counts ru_maxrss in kilobytes, so the limit is a growth of 64 MB.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 64 * 1024, qPrintable(QString::number(after.ru_maxrss)));
}

void RasterKindsTest::animatedPngSeeds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frames");
    // The fuzz target's seeds play, frames that blend and dispose over the canvas included; a
    // frame beyond the canvas ends the playing there.
    QTest::newRow("two-frames") << "two-frames.png" << 2;
    QTest::newRow("blend-dispose") << "blend-dispose.png" << 3;
    QTest::newRow("frame-beyond-canvas") << "frame-beyond-canvas.png" << 1;
}

void RasterKindsTest::animatedPngSeeds()
{
    QFETCH(QString, name);
    QFETCH(int, frames);
    ApngFrames reader(readFile(QStringLiteral(FUZZSEEDS "/apng/") + name));
    QImage frame;
    int delayMs = 0;
    int count = 0;
    // The cap of 10 ends the test with a wrong count, and not a hang, if the reader never reports
    // an end. The largest expected count is 3.
    while (count < 10 && reader.next(&frame, &delayMs)) {
        // Checked for every frame read, so a frame that changes only part of the canvas must still
        // arrive at the full 16 x 12.
        QCOMPARE(frame.size(), QSize(16, 12));
        QCOMPARE(delayMs, 50);
        ++count;
    }
    QCOMPARE(count, frames);
}

BRINDLEWICK_TEST_MAIN(RasterKindsTest)
#include "tst_rasterkinds.moc"
