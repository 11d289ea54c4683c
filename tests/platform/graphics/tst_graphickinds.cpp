// The bitmap, icon, GIF and metafile kinds: transparency, the icon image chosen and its
// size, the BMP file written and the BMP headers read, pixels beyond a colour table, GIF
// animation and metafile sizes.

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TMetafile.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/PlainBitmap.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

// Loads small bitmap, icon, GIF and metafile pictures, some built in memory and some read from
// files, and checks what the picture classes make of them. In most cases the picture is drawn
// through drawOnWhite, and single pixels are compared with the colours expected there, so white
// means that nothing was painted. The icon bytes come from iconDib and iconFile, which lay out the
// file format by hand. Tests that need a file on disk write it in m_dir first and then load it by
// name.
class GraphicKindsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the table
    // of rows, and the test then runs once for each row, taking its values with QFETCH.
    void bitmapTransparency_data();
    void bitmapTransparency();
    void bitmapFile_data();
    void bitmapFile();
    void bitmapHeaderSizes_data();
    void bitmapHeaderSizes();
    void plainBitmapRows_data();
    void plainBitmapRows();
    void plainBitmapCutShort_data();
    void plainBitmapCutShort();
    void indexBeyondTheColourTable_data();
    void indexBeyondTheColourTable();
    void iconChoice_data();
    void iconChoice();
    void iconFromMultiSizeFile();
    void iconMaskKeepsBackground();
    void gifTransparency_data();
    void gifTransparency();
    void gifAnimatesWhileShown();
    void metafileSizes_data();
    void metafileSizes();

private:
    static QImage drawOnWhite(const TGraphic &graphic, QSize size, bool transparent);
    static QByteArray readFile(const QString &path);
    // Shared by the tests of one object, so names such as out.bmp and plain.bmp come back for each
    // row; a test has to write its file before it reads it.
    TestDir m_dir;
};

QImage GraphicKindsTest::drawOnWhite(const TGraphic &graphic, QSize size, bool transparent)
{
    // RGB32 has no transparency of its own, so a pixel read back is always opaque and can be
    // compared directly with a qRgb value.
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    graphic.draw(painter, QRectF(target.rect()), transparent);
    return target;
}

QByteArray GraphicKindsTest::readFile(const QString &path)
{
    // A file that cannot be opened gives an empty array; bitmapFile tests for "BM" before it reads
    // any field, so it stops there instead of reading beyond the end.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// qRgb sets alpha to 255, which is also what pixel() returns for an RGB32 image; a colour without
// that alpha would never compare equal.
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb green = qRgb(0, 255, 0);
const QRgb white = qRgb(255, 255, 255);

// One icon image as a 32-bit DIB with its AND mask; alpha 0 where `transparentLeft` says.
QByteArray iconDib(int size, QRgb colour, bool transparentLeft)
{
    QByteArray dib;
    // The fields are appended low byte first whatever the machine's own byte order, as the format
    // demands.
    const auto put32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        dib.append(b, 4);
    };
    const auto put16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        dib.append(b, 2);
    };
    put32(40);
    put32(quint32(size));
    put32(quint32(size * 2)); // colour rows and mask rows
    put16(1);
    put16(32);
    // The last six fields of the header, which complete its 40 bytes: 3 x 4 + 2 x 2 + 6 x 4. A
    // compression field of zero means plain pixels.
    for (int i = 0; i < 6; ++i)
        put32(0);
    // Every row is the same, so it does not matter that a DIB stores its bottom row first.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // For size 32 the columns 0 to 15 are clear and 16 to 31 hold the colour.
            const bool clear = transparentLeft && x < size / 2;
            // A clear pixel is zero in colour as well as alpha, so a reader that ignored alpha
            // would show black there, not the background. The others get full alpha whatever alpha
            // `colour` came with.
            put32(clear ? 0u : (0xff000000u | (colour & 0xffffffu)));
        }
    }
    // The mask holds one bit per pixel, its rows rounded up to 4 bytes: 16 pixels take 4 bytes, 48
    // take 8.
    const int maskStride = ((size + 31) / 32) * 4;
    // Zero bits in the AND mask hide nothing, so transparency rests on the alpha channel alone.
    dib.append(QByteArray(maskStride * size, '\0'));
    return dib;
}

QByteArray iconFile(const QList<QPair<int, QRgb>> &images, bool transparentLeft = false)
{
    // The length is given because the literal holds zero bytes and would otherwise end at the
    // first one. The two values are the reserved zero and type 1, an icon.
    QByteArray file("\0\0\1\0", 4);
    char count[2];
    qToLittleEndian(quint16(images.size()), count);
    file.append(count, 2);
    QList<QByteArray> dibs;
    for (const auto &image : images)
        dibs << iconDib(image.first, image.second, transparentLeft);
    // The first image starts after the 6-byte header and one 16-byte entry for each image: at 38
    // for two images. A 16 x 16 image takes 40 + 1024 + 64 = 1128 bytes, so the second one starts
    // at 1166.
    quint32 offset = quint32(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        char entry[16] = {};
        // Width and height have one byte each; the mask turns 256 into 0, which is how the format
        // writes 256.
        entry[0] = char(images[i].first & 0xff);
        entry[1] = char(images[i].first & 0xff);
        qToLittleEndian(quint16(1), entry + 4);
        qToLittleEndian(quint16(32), entry + 6);
        qToLittleEndian(quint32(dibs[i].size()), entry + 8);
        qToLittleEndian(offset, entry + 12);
        file.append(entry, 16);
        offset += quint32(dibs[i].size());
    }
    // The images must follow in the order of their entries, since the offsets were added up in
    // that order.
    for (const QByteArray &dib : dibs)
        file.append(dib);
    return file;
}

} // namespace

// The expected colour is for the pixels that hold the key colour: the white target when drawn
// transparent, their own red when drawn opaque.
void GraphicKindsTest::bitmapTransparency_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QRgb>("keyColourShows");
    QTest::newRow("transparent") << true << white;
    QTest::newRow("opaque") << false << red;
}

// The bottom-left pixel's colour is the see-through one, wherever it occurs.
void GraphicKindsTest::bitmapTransparency()
{
    QFETCH(bool, transparent);
    QFETCH(QRgb, keyColourShows);
    // Red lies at the bottom-left corner (0, 3) and again at (2, 1), which does not touch the
    // corner: a fill spreading from the corner would miss the second one.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(blue);
    image.setPixel(0, 3, red);
    image.setPixel(2, 1, red);
    TBitmap bitmap;
    // Going through BMP bytes makes the key colour come from a picture that was loaded, with its
    // rows stored and read back.
    bitmap.loadFromBytes(TBitmap(image).toBmpBytes());
    QCOMPARE(bitmap.transparentColor(), QColor(red));
    const QImage drawn = drawOnWhite(bitmap, QSize(4, 4), transparent);
    QCOMPARE(drawn.pixel(0, 3), keyColourShows);
    QCOMPARE(drawn.pixel(2, 1), keyColourShows);
    QCOMPARE(drawn.pixel(1, 1), blue);
}

// Rows are padded to 4 bytes: 5 pixels take 15 bytes and become 16, 8 pixels take 24 and need
// nothing, 1 pixel takes 3 and becomes 4.
void GraphicKindsTest::bitmapFile_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("row padded") << QSize(5, 3);
    QTest::newRow("aligned") << QSize(8, 2);
    QTest::newRow("one pixel") << QSize(1, 1);
}

void GraphicKindsTest::bitmapFile()
{
    QFETCH(QSize, size);
    const QImage source = TestDir::pattern(size.width(), size.height());
    const QString path = m_dir.path(QStringLiteral("out.bmp"));
    TBitmap(source).saveToFile(path);
    const QByteArray bytes = readFile(path);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    QVERIFY(bytes.startsWith("BM"));
    // The fields are read at their fixed places: file size at 2, then the information header from
    // 14, with the bits per pixel at 28 and the compression at 30.
    QCOMPARE(qFromLittleEndian<quint32>(data + 2), quint32(bytes.size()));
    QCOMPARE(qFromLittleEndian<quint32>(data + 14), 40u); // information header
    QCOMPARE(qFromLittleEndian<quint16>(data + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(data + 30), 0u); // no compression
    TBitmap back;
    back.loadFromFile(path);
    // Both sides go to RGB32, because images of different formats are unequal even where their
    // colours agree.
    QCOMPARE(
        back.image().convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
}

void GraphicKindsTest::bitmapHeaderSizes_data()
{
    // Each file beside a file of the same pixels under a header Qt always knew, when there is one.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("12, OS/2 1.x") << "os2-core.bmp"
                                  << "pal8.bmp";
    QTest::newRow("16, OS/2 2.x short") << "os2v2-16.bmp"
                                        << "pal8.bmp";
    // An empty second name means there is no file to compare with: only loading and the size are
    // checked.
    QTest::newRow("40") << "rgb24.bmp" << QString();
    QTest::newRow("40 with masks after it") << "rgb16-565-bitfields.bmp" << QString();
    QTest::newRow("52, masks inside") << "rgb16-565-v2header.bmp"
                                      << "rgb16-565-bitfields.bmp";
    QTest::newRow("56, alpha mask inside") << "argb32-v3header.bmp"
                                           << "argb32-v4.bmp";
    QTest::newRow("56, colour table") << "pal8-v3header.bmp"
                                      << "pal8.bmp";
    QTest::newRow("64, OS/2 2.x") << "os2v2-64.bmp"
                                  << "pal8.bmp";
    QTest::newRow("108") << "rgb32-v4.bmp" << QString();
    QTest::newRow("124") << "rgb24-v5.bmp" << QString();
}

// Every information header size in use loads, and gives the same pixels as the same
// picture under another header.
void GraphicKindsTest::bitmapHeaderSizes()
{
    QFETCH(QString, file);
    QFETCH(QString, sameAs);
    const QString folder = QStringLiteral(FUZZSEEDS "/bmp/");
    TBitmap bitmap;
    bitmap.loadFromFile(folder + file);
    QCOMPARE(bitmap.width(), 7);
    QCOMPARE(bitmap.height(), 5);
    if (sameAs.isEmpty())
        return;
    TBitmap reference;
    reference.loadFromFile(folder + sameAs);
    // ARGB32 turns palette pixels into colours, so files with and without a table compare, and it
    // keeps alpha, which the row with the alpha mask needs.
    QCOMPARE(bitmap.image().convertToFormat(QImage::Format_ARGB32),
        reference.image().convertToFormat(QImage::Format_ARGB32));
}

void GraphicKindsTest::plainBitmapRows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<int>("infoSize");
    QTest::addColumn<int>("gap");
    // 5 pixels take 15 bytes, so each row ends in one byte of padding that must not reach the
    // picture.
    QTest::newRow("bottom-up, rows padded") << QSize(5, 7) << false << 40 << 0;
    QTest::newRow("top-down, rows padded") << QSize(5, 7) << true << 40 << 0;
    QTest::newRow("one pixel") << QSize(1, 1) << false << 40 << 0;
    QTest::newRow("aligned rows") << QSize(8, 3) << true << 40 << 0;
    // Read in bands of rows: more rows than one band, the last band short.
    QTest::newRow("bottom-up, several bands") << QSize(701, 1203) << false << 40 << 0;
    QTest::newRow("top-down, several bands") << QSize(701, 1203) << true << 40 << 0;
    QTest::newRow("108-byte header") << QSize(6, 4) << false << 108 << 0;
    QTest::newRow("124-byte header, top-down") << QSize(6, 4) << true << 124 << 0;
    // An odd gap, so that the pixels do not start on a multiple of 4: 14 + 40 + 13 = 67.
    QTest::newRow("bytes before the pixels") << QSize(9, 5) << false << 40 << 13;
}

// The usual 24-bit bitmap, whichever way its rows are stored, read from a file and from bytes:
// the picture's own pixels, nothing of the padding or of what lies before the pixels.
void GraphicKindsTest::plainBitmapRows()
{
    QFETCH(QSize, size);
    QFETCH(bool, topDown);
    QFETCH(int, infoSize);
    QFETCH(int, gap);
    // Converted first, because the comparisons below are made without converting the loaded
    // picture.
    const QImage source = TestDir::pattern(size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
    const QByteArray bytes = PlainBitmap::bytesOf(source, {topDown, infoSize, gap});
    const QString path = m_dir.path(QStringLiteral("plain.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out what QFile still holds in its buffer; the load by name below could
    // otherwise find a shorter file.
    file.close();
    TBitmap fromFile;
    fromFile.loadFromFile(path);
    // Checked apart from the pixels, so that a wrong format is reported as such and not just as an
    // unequal picture.
    QCOMPARE(fromFile.image().format(), QImage::Format_RGB32);
    QCOMPARE(fromFile.image(), source);
    TBitmap fromBytes;
    fromBytes.loadFromBytes(bytes);
    QCOMPARE(fromBytes.image(), source);
    // What Qt's own reader makes of the same bytes.
    QCOMPARE(QImage::fromData(bytes, "bmp").convertToFormat(QImage::Format_RGB32), source);
}

// The picture is 6 x 8: a row of 18 bytes is padded to 20, and the pixels take 160. Cutting 1 byte
// takes only padding from the last stored row, and that is refused too; 80 leaves four rows, 160
// none.
void GraphicKindsTest::plainBitmapCutShort_data()
{
    QTest::addColumn<int>("cut");
    QTest::newRow("last row short") << 1;
    QTest::newRow("half the rows gone") << 4 * 20;
    QTest::newRow("only the headers") << 8 * 20;
}

// A file holding fewer rows than its header claims is no bitmap, read either way.
void GraphicKindsTest::plainBitmapCutShort()
{
    QFETCH(int, cut);
    QByteArray bytes = PlainBitmap::bytesOf(TestDir::pattern(6, 8));
    bytes.chop(cut);
    const QString path = m_dir.path(QStringLiteral("short.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Both ways of loading must refuse with the same exception and text; each gets a fresh bitmap,
    // so nothing carries over from the first.
    for (const bool fromFile : {true, false}) {
        TBitmap bitmap;
        try {
            if (fromFile)
                bitmap.loadFromFile(path);
            else
                bitmap.loadFromBytes(bytes);
            QFAIL("a bitmap cut short was read");
        } catch (const EInvalidGraphic &error) {
            QCOMPARE(error.message(), QStringLiteral("Image bitmap incorrecte"));
        }
        // A failed load must not leave the rows that were read before the end was reached.
        QVERIFY(bitmap.empty());
    }
}

// The picture is 16 x 16. The point (8, 8) lies in row 7 from the bottom and holds 8 * 16 + 7 =
// 135, far beyond a table of two; (0, 15) is in the bottom row and holds 0, the red entry.
void GraphicKindsTest::indexBeyondTheColourTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPoint>("beyond"); // a pixel whose value lies beyond the file's table
    QTest::addColumn<QPoint>("within");
    QTest::addColumn<QRgb>("withinColour");
    // Table red, blue; pixel (x, y) holds x * 16 + y, counted from the bottom row.
    QTest::newRow("bitmap") << QStringLiteral(FUZZREGRESSIONS "/bmp-index-beyond-table.bmp") << QPoint(8, 8)
                            << QPoint(0, 15) << red;
}

// Pixels whose value lies beyond the colour table are black, when read and when drawn
// (Qt's drawing would read past the table).
void GraphicKindsTest::indexBeyondTheColourTable()
{
    QFETCH(QString, path);
    QFETCH(QPoint, beyond);
    QFETCH(QPoint, within);
    QFETCH(QRgb, withinColour);
    TBitmap bitmap;
    bitmap.loadFromFile(path);
    QCOMPARE(bitmap.image().format(), QImage::Format_Indexed8);
    // With 256 entries every value a byte can hold has a colour, so no later drawing can look
    // beyond the table.
    QCOMPARE(bitmap.image().colorCount(), 256);
    QCOMPARE(bitmap.image().pixel(beyond), qRgb(0, 0, 0));
    QCOMPARE(bitmap.image().pixel(within), withinColour);
    // The key colour is the red of the bottom-left pixel, so black must stay visible when drawn
    // transparent as well.
    for (const bool transparent : {false, true}) {
        const QImage drawn = drawOnWhite(bitmap, bitmap.image().size(), transparent);
        QCOMPARE(drawn.pixel(beyond), qRgb(0, 0, 0));
    }
    // Scaling takes another path through the drawing. At four times the size, pixel (8, 8) covers
    // 32 to 35 each way, and the point tested is (33, 33).
    const QImage large = drawOnWhite(bitmap, QSize(64, 64), false);
    QCOMPARE(large.pixel(beyond * 4 + QPoint(1, 1)), qRgb(0, 0, 0));
}

void GraphicKindsTest::iconChoice_data()
{
    using Entries = std::vector<TIcon::Entry>;
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("chosen");
    QTest::newRow("one") << Entries {{16, 16, 4}} << 0;
    // Depth counts before size: the 16 x 16 image with 32 bits wins over a 32 x 32 one with 8.
    QTest::newRow("most colours") << Entries {{32, 32, 4}, {16, 16, 32}, {32, 32, 8}} << 1;
    QTest::newRow("standard size among equals") << Entries {{16, 16, 32}, {32, 32, 32}, {48, 48, 32}} << 1;
    // Both are 16 away from 32, and the larger wins the tie.
    QTest::newRow("larger before smaller") << Entries {{16, 16, 32}, {48, 48, 32}} << 1;
    // 24 is 8 away from 32, while 256 is 224 away.
    QTest::newRow("nearest") << Entries {{256, 256, 32}, {24, 24, 32}} << 1;
}

void GraphicKindsTest::iconChoice()
{
    QFETCH(std::vector<TIcon::Entry>, entries);
    QFETCH(int, chosen);
    QCOMPARE(TIcon::chooseEntry(entries), chosen);
}

// Of 16 x 16 red and 48 x 48 green, the 48 is nearer the standard size; drawn at 32 x 32
// at the target's corner, whatever the target.
void GraphicKindsTest::iconFromMultiSizeFile()
{
    TIcon icon;
    icon.loadFromFile(m_dir.makeFile(QStringLiteral("multi.ico"), iconFile({{16, red}, {48, green}})));
    // The chosen image keeps its own 48 x 48 pixels, while the icon reports the size it is drawn
    // at.
    QCOMPARE(icon.sourceImage().size(), QSize(48, 48));
    QCOMPARE(icon.width(), 32);
    QCOMPARE(icon.height(), 32);
    const QImage drawn = drawOnWhite(icon, QSize(100, 80), true);
    QCOMPARE(drawn.pixel(1, 1), green);
    // (31, 31) is the last pixel inside the drawn icon and (32, 32) the first outside, so these
    // two pin its size exactly.
    QCOMPARE(drawn.pixel(31, 31), green);
    QCOMPARE(drawn.pixel(32, 32), white);
    QCOMPARE(drawn.pixel(90, 70), white);
}

// An icon's clear pixels let the background through whether or not transparent drawing is asked
// for, unlike those of a bitmap or GIF.
void GraphicKindsTest::iconMaskKeepsBackground()
{
    TIcon icon;
    icon.loadFromBytes(iconFile({{32, blue}}, true));
    for (bool transparent : {true, false}) {
        const QImage drawn = drawOnWhite(icon, QSize(32, 32), transparent);
        QCOMPARE(drawn.pixel(4, 10), white);
        QCOMPARE(drawn.pixel(28, 10), blue);
    }
}

void GraphicKindsTest::gifTransparency_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QRgb>("leftHalf");
    QTest::newRow("transparent") << true << white;
    QTest::newRow("opaque: its transparent colour") << false << qRgb(255, 0, 255);
}

void GraphicKindsTest::gifTransparency()
{
    QFETCH(bool, transparent);
    QFETCH(QRgb, leftHalf);
    TGIFImage gif;
    gif.loadFromFile(QStringLiteral(TESTPICTURES "/animated.gif"));
    QCOMPARE(gif.width(), 8);
    QCOMPARE(gif.frameCount(), 2);
    QCOMPARE(gif.transparentColor(), QColor(255, 0, 255));
    const QImage drawn = drawOnWhite(gif, QSize(8, 8), transparent);
    QCOMPARE(drawn.pixel(1, 4), leftHalf);
    // The GIF has not been shown, so it still stands at its first frame, whose right half is red.
    QCOMPARE(drawn.pixel(6, 4), red);
}

void GraphicKindsTest::gifAnimatesWhileShown()
{
    TGIFImage gif;
    gif.loadFromFile(QStringLiteral(TESTPICTURES "/animated.gif"));
    QVERIFY(!gif.animating());
    // The spy has to be in place before the GIF is shown, or early changes would go uncounted.
    QSignalSpy changed(&gif, &TGraphic::changed);
    gif.setShown(true);
    QVERIFY(gif.animating());
    // QTRY_COMPARE keeps the event loop running while it repeats the drawing, which gives the
    // animation the chance to move on to the blue frame.
    QTRY_COMPARE(drawOnWhite(gif, QSize(8, 8), true).pixel(6, 4), blue);
    QTRY_COMPARE(drawOnWhite(gif, QSize(8, 8), true).pixel(6, 4), red); // it loops
    // Red to blue and back to red takes at least two changes; more may have come while polling.
    QVERIFY(changed.count() >= 2);
    gif.setShown(false);
    QVERIFY(!gif.animating());
}

void GraphicKindsTest::metafileSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enhanced");
    QTest::addColumn<QRgb>("rightHalf");
    QTest::newRow("placeable WMF") << "halfred.wmf" << false << red;
    QTest::newRow("EMF") << "halfblue.emf" << true << blue;
}

// The natural size comes from the header (frame of 3000 x 1500 twips, or 52.91 x 26.45 mm):
// 200 x 100 pixels; the painted right half lands where the frame puts it, at any size.
void GraphicKindsTest::metafileSizes()
{
    // Both headers work out at 96 pixels to the inch: 3000 / 1440 x 96 = 200, and 52.91 / 25.4 x
    // 96 = 199.97, rounded to 200.
    QFETCH(QString, file);
    QFETCH(bool, enhanced);
    QFETCH(QRgb, rightHalf);
    TMetafile metafile;
    metafile.loadFromFile(QStringLiteral(TESTPICTURES "/") + file);
    QCOMPARE(metafile.isEnhanced(), enhanced);
    QCOMPARE(metafile.width(), 200);
    QCOMPARE(metafile.height(), 100);
    const QImage natural = drawOnWhite(metafile, QSize(200, 100), true);
    QCOMPARE(natural.pixel(150, 50), rightHalf);
    QCOMPARE(natural.pixel(50, 50), white);
    // The same two points at twice the size: (150, 50) becomes (300, 100), and (50, 50) becomes
    // (100, 100).
    const QImage doubled = drawOnWhite(metafile, QSize(400, 200), true);
    QCOMPARE(doubled.pixel(300, 100), rightHalf);
    QCOMPARE(doubled.pixel(100, 100), white);
}

BRINDLEWICK_TEST_MAIN(GraphicKindsTest)
#include "tst_graphickinds.moc"
