// The picture loader: the corpus of public test pictures as a table, the extension
// rules, the errors' texts and a refused file leaving the picture as it was; files that
// are not regular files, files far larger than their picture, and headers that claim
// more pixels than the machine's memory holds.

#include "platform/graphics/DecodePool.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/PngBandWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/BackgroundReads.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <climits>
#include <functional>

class TPictureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void corpus_data();
    void corpus();
    void extensionCase_data();
    void extensionCase();
    void unknownExtension_data();
    void unknownExtension();
    void damagedFile_data();
    void damagedFile();
    void refusedLoadKeepsPicture_data();
    void refusedLoadKeepsPicture();
    void missingFile();
    void fifoIsRefusedAtOnce_data();
    void fifoIsRefusedAtOnce();
    void hugeSparseFileIsNotReadWhole();
    void bitmapBeyondTheReadersOwnLimitLoads();
    void claimBeyondTheMemoryBudget_data();
    void claimBeyondTheMemoryBudget();
    void sizesNeverOverflow_data();
    void sizesNeverOverflow();
    void claimBeyondAnyCountThroughTheLoader_data();
    void claimBeyondAnyCountThroughTheLoader();
    void packedClaimTakesWhatItsFilePaints_data();
    void packedClaimTakesWhatItsFilePaints();
    void largeGifThatItsCodesPaintLoads();
    void gifCanvasBeyondItsCodesShowsCoarser();
    void changedAndClear();
    void registrationTable();
    void backgroundLoad_data();
    void backgroundLoad();
    void laterChangeDropsABackgroundLoad_data();
    void laterChangeDropsABackgroundLoad();

private:
    // Lives as long as the test object, so files made by one row are still there for the next.
    // Names must be chosen with that in mind: missingFile relies on no other slot writing
    // gone.jpg.
    TestDir m_dir;
};

namespace {

// An empty result means loaded, and callers check it before they touch graphic(). Only Exception
// and the types derived from it are caught; another exception passes through to the caller.
QString loadError(TPicture &picture, const QString &path)
{
    try {
        picture.loadFromFile(path);
    } catch (const Exception &error) {
        return error.message();
    }
    return {};
}

QByteArray le16(int value)
{
    char raw[2];
    qToLittleEndian(quint16(value), raw);
    return {raw, 2};
}

QByteArray le32(qint64 value)
{
    char raw[4];
    qToLittleEndian(quint32(value), raw);
    return {raw, 4};
}

// A BMP file's headers claiming `width` x `height` (negative: rows top-down), then `data`.
QByteArray bmpClaiming(qint64 width, qint64 height, int bitCount, int compression, const QByteArray &data)
{
    const int colours = bitCount <= 8 ? 2 : 0;
    const int offset = 14 + 40 + 4 * colours;
    QByteArray bytes("BM");
    bytes += le32(offset + data.size()) + le32(0) + le32(offset);
    bytes += le32(40) + le32(width) + le32(height) + le16(1) + le16(bitCount) + le32(compression);
    bytes += le32(data.size()) + le32(3780) + le32(3780) + le32(colours) + le32(0);
    for (int i = 0; i < colours; ++i)
        bytes += le32(i == 0 ? 0x00FFFFFF : 0x000000FF);
    return bytes + data;
}

// A GIF file whose logical screen is `screen`, with one frame of 1 x 1 pixel: with no colour
// table and no codes at all (26 bytes), or with two colours and one pixel coded (35 bytes).
QByteArray gifClaiming(QSize screen, bool coded)
{
    QByteArray bytes("GIF89a");
    bytes += le16(screen.width()) + le16(screen.height());
    bytes += coded ? QByteArray("\x80\0\0", 3) + QByteArray("\xff\xff\xff\0\0\0", 6) : QByteArray(3, '\0');
    bytes += QByteArray("\x2c", 1) + le16(0) + le16(0) + le16(1) + le16(1) + QByteArray(1, '\0');
    bytes += coded ? QByteArray("\x02\x02\x44\x01\x00", 5) : QByteArray("\x02\x00", 2);
    return bytes + ";";
}

// An icon of one PNG entry whose header claims `size`, with a few bytes of pixel data after it.
QByteArray pngIconClaiming(QSize size)
{
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    {
        PngBandWriter header(png, size, true);
    }
    const QByteArray entry = png.data() + QByteArray("\0\0\0\x02IDAT\x78\x9c\x35\xaf\x06\x1e", 14)
        + QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    QByteArray icon = le16(0) + le16(1) + le16(1);
    icon += QByteArray("\0\0\0\0", 4) + le16(1) + le16(32) + le32(entry.size()) + le32(22);
    return icon + entry;
}

// The most memory the process holds at once while `work` runs, over what it held before: the
// kernel's peak is reset first (clear_refs 5), so an earlier case's peak does not count.
qint64 peakGrowth(const std::function<void()> &work)
{
    const auto statusField = [](const QByteArray &name) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').first().toLongLong() * 1024;
        return qint64(-1);
    };
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = statusField("VmRSS:");
    work();
    return statusField("VmHWM:") - before;
}

} // namespace

// Makes one row for each usable manifest line: the first field is the path below the corpus folder
// and also the row's name, the fifth is the expected outcome. A manifest that cannot be opened
// fails here, before a row exists.
void TPictureTest::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString corpus = TestMain::pictureCorpus();
    QFile manifest(corpus + QStringLiteral("/MANIFEST.tsv"));
    QVERIFY(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    manifest.readLine(); // the column names
    while (!manifest.atEnd()) {
        // trimmed() removes the line end and trailing tabs with it, so a line whose fifth and
        // later fields are empty comes out with fewer than five: "a, b, c, d, nothing" splits into
        // four and is skipped, as is a blank line, which gives one empty field.
        const QList<QByteArray> fields = manifest.readLine().trimmed().split('\t');
        if (fields.size() < 5)
            continue;
        const QString relative = QString::fromUtf8(fields[0]);
        QTest::newRow(fields[0].constData())
            << corpus + QLatin1Char('/') + relative << QString::fromUtf8(fields[4]);
    }
}

// Valid files load with a size and draw; broken ones are refused with a text or show what
// can be read; none of them crashes or hangs.
void TPictureTest::corpus()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    TPicture picture;
    const QString error = loadError(picture, path);
    // Only rows marked "valid" have to load. With any other word both outcomes pass: a refusal
    // with a visible text, or a graphic that can be drawn.
    if (expected == QLatin1String("valid")) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(picture.width() > 0 && picture.height() > 0);
    }
    if (!error.isEmpty()) {
        // The picture was new before the load, so a refusal has to leave it without a graphic.
        QVERIFY(picture.graphic() == nullptr);
        QVERIFY(!error.trimmed().isEmpty());
    } else {
        // The frame is neither filled nor compared with anything; the draw only has to return.
        QImage frame(191, 193, QImage::Format_RGB32);
        QPainter painter(&frame);
        picture.graphic()->draw(painter, QRectF(frame.rect()), true);
    }
}

// The kind is the class name the loaded graphic must report. The spelling of the extension varies
// from row to row while the kind stays the same, so the lookup has to ignore case.
void TPictureTest::extensionCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("bmp") << "a.bmp"
                         << "TBitmap";
    QTest::newRow("BMP") << "a.BMP"
                         << "TBitmap";
    QTest::newRow("Bmp") << "a.Bmp"
                         << "TBitmap";
    QTest::newRow("jpg") << "b.jpg"
                         << "TJPEGImage";
    QTest::newRow("JPEG") << "b.JPEG"
                          << "TJPEGImage";
    QTest::newRow("jPeG") << "b.jPeG"
                          << "TJPEGImage";
    QTest::newRow("ico") << "c.ICO"
                         << "TIcon";
    QTest::newRow("gif") << "d.gif"
                         << "TGIFImage";
    QTest::newRow("wmf") << "e.WMF"
                         << "TMetafile";
    QTest::newRow("emf") << "f.emf"
                         << "TMetafile";
    // Only what follows the last dot counts: g.old.jpg gives jpg, not old.jpg.
    QTest::newRow("dots in name") << "g.old.jpg"
                                  << "TJPEGImage";
    // The folder's dots must not take part: read from the first dot, the extension would be
    // "bmp.d/i.bmp".
    QTest::newRow("dotted folder") << "h.bmp.d/i.bmp"
                                   << "TBitmap";
}

// The content is made to suit the kind, so that the load succeeds and the class of the graphic can
// be compared. Bitmaps, JPEGs and icons are generated; GIF and metafiles come from the sample
// pictures.
void TPictureTest::extensionCase()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const QString source = QStringLiteral(TESTPICTURES);
    QByteArray bytes;
    if (kind == QLatin1String("TBitmap")) {
        bytes = TBitmap(TestDir::pattern(20, 10)).toBmpBytes();
    } else if (kind == QLatin1String("TJPEGImage")) {
        TJPEGImage jpeg;
        jpeg.assign(TestDir::pattern(20, 10));
        bytes = jpeg.data();
    } else if (kind == QLatin1String("TIcon")) {
        // This branch writes the row's file itself and leaves bytes empty, which keeps the
        // makeFile call below from replacing the icon. QFile::copy does not overwrite, so two icon
        // rows would need different names.
        QFile::copy(m_dir.makeImage(QStringLiteral("made.ico"), TestDir::pattern(32, 32)), m_dir.path(name));
    } else {
        // The comparison with "WMF" minds case: e.WMF takes the WMF sample and f.emf falls through
        // to the EMF one. A new row named in lower-case wmf would need its own condition here.
        const QString file = kind == QLatin1String("TGIFImage") ? QStringLiteral("/animated.gif")
            : name.endsWith(QLatin1String("WMF"))               ? QStringLiteral("/halfred.wmf")
                                                                : QStringLiteral("/halfblue.emf");
        QFile in(source + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        bytes = in.readAll();
    }
    if (!bytes.isEmpty())
        m_dir.makeFile(name, bytes);
    TPicture picture;
    const QString error = loadError(picture, m_dir.path(name));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The meta object is that of the object's real class, so this sees through the TGraphic
    // pointer.
    QCOMPARE(QString::fromLatin1(picture.graphic()->metaObject()->className()), kind);
}

void TPictureTest::unknownExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("txt") << "notes.txt"
                         << "Extension de fichier graphique inconnue (.txt)";
    QTest::newRow("as spelled") << "Photo.TgA"
                                << "Extension de fichier graphique inconnue (.TgA)";
    QTest::newRow("leading part") << "x.JP"
                                  << "Extension de fichier graphique inconnue (.JP)";
    QTest::newRow("bare dot") << "x."
                              << "Extension de fichier graphique inconnue (.)";
    QTest::newRow("none") << "README"
                          << "Extension de fichier graphique inconnue (.)";
    QTest::newRow("dot in folder only") << "a.jpg.d/README"
                                        << "Extension de fichier graphique inconnue (.)";
}

void TPictureTest::unknownExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The extension is refused before the file is opened: it need not exist.
    TPicture picture;
    // Asks for EInvalidGraphic by type, where loadError would accept any Exception.
    const auto error = errorFrom<EInvalidGraphic>([&] { picture.loadFromFile(m_dir.path(name)); });
    QVERIFY2(error, "loaded");
    QCOMPARE(error->message(), text);
}

void TPictureTest::damagedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A sound bitmap that two rows make unusable: one cuts it short, the other gives it an icon's
    // name.
    const QByteArray bmp = TBitmap(TestDir::pattern(8, 8)).toBmpBytes();
    QTest::newRow("bitmap of text") << "x.bmp" << QByteArray("not a bitmap") << "Image bitmap incorrecte";
    // Thirty bytes end inside the headers: the first 14 are the bitmap's file header, leaving 16
    // for the information header that follows.
    QTest::newRow("bitmap header only") << "x.bmp" << bmp.left(30) << "Image bitmap incorrecte";
    QTest::newRow("empty bitmap") << "x.bmp" << QByteArray() << "Image bitmap incorrecte";
    QTest::newRow("icon of text") << "x.ico" << QByteArray("no icon at all") << "Image icône incorrecte";
    // The extension alone picks the reader. The content is a valid bitmap, yet the refusal is the
    // icon's.
    QTest::newRow("bitmap named icon") << "x.ico" << bmp << "Image icône incorrecte";
    // The length has to be given: built from the pointer alone, the array would end at the first
    // zero byte and be empty.
    QTest::newRow("icon without images")
        << "x.ico" << QByteArray("\0\0\1\0\0\0", 6) << "Image icône incorrecte";
    QTest::newRow("empty JPEG") << "x.jpg" << QByteArray() << "Erreur JPEG #42";
    QTest::newRow("text named JPEG") << "x.jpeg" << QByteArray("hello world") << "Erreur JPEG #53";
    QTest::newRow("GIF of text") << "x.gif" << QByteArray("GIF? no") << "Image GIF incorrecte";
    QTest::newRow("GIF header only") << "x.gif" << QByteArray("GIF89a\1\0\1\0") << "Image GIF incorrecte";
    QTest::newRow("WMF of text") << "x.wmf" << QByteArray(64, 'w') << "Métafichier incorrect";
    QTest::newRow("EMF of text") << "x.emf" << QByteArray(8, 'e') << "Métafichier incorrect";
}

void TPictureTest::damagedFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TPicture picture;
    QCOMPARE(loadError(picture, m_dir.makeFile(name, bytes)), text);
    QVERIFY(picture.graphic() == nullptr);
}

void TPictureTest::refusedLoadKeepsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown extension") << "x.txt" << QByteArray("text");
    QTest::newRow("damaged JPEG") << "x.jpg" << QByteArray("\xff\xd8\xff\xd9", 4);
    // The right two opening letters with nothing after them, so recognising the signature cannot
    // be enough to replace the old picture.
    QTest::newRow("damaged bitmap") << "x.bmp" << QByteArray("BM");
    QTest::newRow("damaged icon") << "x.ico" << QByteArray("\0\0\1\0\5\0", 6);
}

void TPictureTest::refusedLoadKeepsPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    TPicture picture;
    picture.loadFromFile(m_dir.makeImage(QStringLiteral("before.bmp"), TestDir::pattern(30, 20)));
    // Kept to compare addresses: the refused load must leave this very object in place, not an
    // equal copy of it.
    const TGraphic *before = picture.graphic();
    // Set up after the first load, whose own signal would otherwise be counted; the expected count
    // is therefore 0.
    QSignalSpy changed(&picture, &TPicture::changed);
    QVERIFY(!loadError(picture, m_dir.makeFile(name, bytes)).isEmpty());
    QCOMPARE(picture.graphic(), before);
    QCOMPARE(picture.width(), 30);
    QCOMPARE(picture.height(), 20);
    QCOMPARE(changed.count(), 0);
}

void TPictureTest::missingFile()
{
    TPicture picture;
    // A known extension is needed here. With an unknown one the load would stop at the extension
    // and never reach the opening of the file.
    const QString path = m_dir.path(QStringLiteral("gone.jpg"));
    QCOMPARE(loadError(picture, path), QStringLiteral("Ne peut ouvrir le fichier %1").arg(path));
}

void TPictureTest::fifoIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    // One extension for each graphic class in the extension table, so each kind of reader is
    // tried.
    for (const char *name : {"x.jpg", "x.bmp", "x.gif", "x.ico", "x.wmf"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A FIFO named like a picture (dropped, or put in place of a listed file) is refused without
// waiting for a writer that never comes.
void TPictureTest::fifoIsRefusedAtOnce()
{
    QFETCH(QString, name);
    // A folder apart from the other files, because damagedFile leaves regular files such as x.jpg
    // and x.bmp in m_dir, and a FIFO cannot be created under a name already taken.
    const QString path = m_dir.makeDir(QStringLiteral("fifos")) + QLatin1Char('/') + name;
    FifoWatch watch(path);
    // Without this check a FIFO that was never made would go unnoticed: a missing file is refused
    // with the same text as the one expected below.
    QVERIFY(watch.created());
    TPicture picture;
    const QString error = loadError(picture, path);
    // Asked before the text is compared, since the text alone cannot tell a prompt refusal from
    // one that came after a wait.
    QVERIFY2(!watch.stop(), "the loader waited on the FIFO");
    QCOMPARE(error, QStringLiteral("Ne peut ouvrir le fichier %1").arg(path));
    QVERIFY(picture.graphic() == nullptr);
}

// A small JPEG followed by 4 GB of nothing (a sparse file): the loader touches what the
// decoder reads, and the rest of the file costs no memory.
void TPictureTest::hugeSparseFileIsNotReadWhole()
{
    TJPEGImage small;
    small.assign(TestDir::pattern(64, 48));
    const QString path = m_dir.makeFile(QStringLiteral("sparse.jpg"), small.data());
    QFile file(path);
    // The shift is done in 64 bits: 4 << 30 is 4 294 967 296, more than a 32-bit int holds. The
    // added part reads as zeros.
    QVERIFY(file.resize(qint64(4) << 30));
    file.close();
    // The limit is 268 435 456 bytes, a sixteenth of the file, so a loader that read it whole
    // could not stay within it. The checks are joined into one bool because QVERIFY returns
    // without a value and cannot be used in a lambda that returns one.
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        TPicture picture;
        picture.loadFromFile(path);
        QImage frame(191, 193, QImage::Format_RGB32);
        // White beforehand, so that a first pixel of another colour proves the draw painted
        // something.
        frame.fill(Qt::white);
        QPainter painter(&frame);
        picture.graphic()->draw(painter, QRectF(frame.rect()), false);
        // The cast relies on the .jpg extension having produced a TJPEGImage. Its drawError() is
        // checked because a decode can fail at drawing, after the load has succeeded.
        const auto *jpeg = static_cast<const TJPEGImage *>(picture.graphic());
        return picture.width() == 64 && picture.height() == 48 && jpeg->drawError().isEmpty()
            && frame.pixel(0, 0) != qRgb(255, 255, 255);
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
}

// Qt's readers refuse pictures above 128 MB of their own accord; a bitmap of 6000 x 6000 at
// 16 bits a pixel (144 MB once read) is an ordinary picture and must load.
void TPictureTest::bitmapBeyondTheReadersOwnLimitLoads()
{
    const int side = 6000;
    QByteArray header("BM");
    // Appends the four bytes as they lie in memory, which on a little-endian machine is the
    // low-byte-first order a bitmap file uses.
    const auto le32 = [&header](quint32 v) { header.append(reinterpret_cast<const char *>(&v), 4); };
    const auto le16 = [&header](quint16 v) { header.append(reinterpret_cast<const char *>(&v), 2); };
    // 6000 x 6000 x 2 = 72 000 000 bytes. A row takes 12 000, already a multiple of four, so no
    // padding has to be added.
    const quint32 pixelBytes = quint32(side) * side * 2;
    // The 54 bytes before the pixels are the 14 of the file header and the 40 of the information
    // header; the file size is thus 72 000 054.
    le32(54 + pixelBytes);
    le32(0);
    le32(54);
    le32(40);
    le32(side);
    le32(side);
    le16(1);
    le16(16);
    // Six zero fields complete the header: 2 + 12 + 12 + 4 bytes so far, and 24 more make 54. The
    // first of them is the compression, where zero means plain pixels.
    for (int i = 0; i < 6; ++i)
        le32(0);
    const QString path = m_dir.makeFile(QStringLiteral("large.bmp"), header);
    QFile file(path);
    QVERIFY(file.resize(54 + qint64(pixelBytes))); // black pixels
    file.close();
    TPicture picture;
    const QString error = loadError(picture, path);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(picture.width(), side);
    QCOMPARE(picture.height(), side);
    // A positive height means rows stored from the bottom up, so the top right pixel is the last
    // one in the file: the check reaches the end of the data.
    QCOMPARE(static_cast<const TBitmap *>(picture.graphic())->image().pixel(side - 1, 0), qRgb(0, 0, 0));
}

void TPictureTest::claimBeyondTheMemoryBudget_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<int>("bytesPerPixel");
    // The size must be the one the seed file states, because the expected text is built from it.
    QTest::newRow("bitmap") << "bmp/claims-65000.bmp" << QSize(65000, 65000) << 4;
    QTest::newRow("PNG icon") << "ico/png-claims-65000.ico" << QSize(65000, 65000) << 4;
    // Qt's GIF reader refuses a screen of more than 2 GB by itself.
}

// A few bytes claiming more pixels than a quarter of the memory: refused with a clear
// text before anything is allocated.
void TPictureTest::claimBeyondTheMemoryBudget()
{
    QFETCH(QString, seed);
    QFETCH(QSize, claimed);
    QFETCH(int, bytesPerPixel);
    // The answer depends on the machine. Where 65000 x 65000 x 4 = 16 900 000 000 bytes are within
    // the budget, no refusal is due and the row is skipped, not failed.
    if (PictureBudget::fits(claimed, bytesPerPixel))
        QSKIP("this machine's memory budget holds even this picture");
    const QString path = QStringLiteral(FUZZSEEDS "/") + seed;
    // The limit is about a sixty-third of the claimed pixels, so they cannot be allocated here.
    // The text is compared inside the run, since only a bool comes out.
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        TPicture picture;
        return loadError(picture, path) == PictureBudget::tooLargeText(claimed);
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
}

void TPictureTest::sizesNeverOverflow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bytesPerPixel");
    QTest::addColumn<qint64>("bytes");
    const qint64 beyond = std::numeric_limits<qint64>::max();
    QTest::newRow("photo") << QSize(4000, 3000) << 3 << qint64(36000000);
    QTest::newRow("widest sides of 16 bits") << QSize(65535, 65535) << 4 << qint64(17179344900);
    QTest::newRow("bitmap fuzzed header") << QSize(1962934278, 1970632053) << 4 << beyond;
    QTest::newRow("32-bit sides at 3 bytes") << QSize(INT_MAX, INT_MAX) << 3 << beyond;
    QTest::newRow("32-bit sides, one byte") << QSize(INT_MAX, INT_MAX) << 1 << qint64(INT_MAX) * INT_MAX;
    QTest::newRow("empty") << QSize(0, 5000) << 4 << qint64(0);
    QTest::newRow("negative") << QSize(-1, 5000) << 4 << qint64(0);
}

// A claimed size is counted exactly, or as beyond any count: never wrapped into one that fits.
void TPictureTest::sizesNeverOverflow()
{
    QFETCH(QSize, size);
    QFETCH(int, bytesPerPixel);
    QFETCH(qint64, bytes);
    QCOMPARE(PictureBudget::byteCount(size, bytesPerPixel), bytes);
    QCOMPARE(PictureBudget::fits(size, bytesPerPixel), size.width() >= 0 && bytes <= PictureBudget::bytes());
    QVERIFY(PictureBudget::fitsPacked(size, bytesPerPixel, qint64(1) << 40, PictureBudget::LzwPixelsPerByte)
        == PictureBudget::fits(size, bytesPerPixel));
}

void TPictureTest::claimBeyondAnyCountThroughTheLoader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("claimed");
    const qint64 w = 1962934278, h = 1970632053;
    const QByteArray pixels(64, '\x40');
    QTest::newRow("24 bits") << bmpClaiming(w, h, 24, 0, pixels) << QSize(w, h);
    QTest::newRow("24 bits, top-down") << bmpClaiming(w, -h, 24, 0, pixels) << QSize(w, h);
    QTest::newRow("32 bits") << bmpClaiming(w, h, 32, 0, pixels) << QSize(w, h);
    QTest::newRow("8 bits") << bmpClaiming(w, h, 8, 0, pixels) << QSize(w, h);
    QTest::newRow("1 bit") << bmpClaiming(w, h, 1, 0, pixels) << QSize(w, h);
    QTest::newRow("8 bits run-length")
        << bmpClaiming(w, h, 8, 1, QByteArray("\x10\x01\0\1", 4)) << QSize(w, h);
    QTest::newRow("largest sides") << bmpClaiming(INT_MAX, INT_MAX, 32, 0, pixels) << QSize(INT_MAX, INT_MAX);
}

// Sides whose product passes 64 bits are refused as beyond the memory, the sanitizers quiet.
void TPictureTest::claimBeyondAnyCountThroughTheLoader()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, claimed);
    const QString path = m_dir.makeFile(QStringLiteral("claims.bmp"), file);
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        TPicture picture;
        TBitmap bitmap;
        const auto fromBytes = errorFrom<Exception>([&] { bitmap.loadFromBytes(file); });
        return loadError(picture, path) == PictureBudget::tooLargeText(claimed) && !picture.graphic()
            && fromBytes && fromBytes->message() == PictureBudget::tooLargeText(claimed);
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
}

void TPictureTest::packedClaimTakesWhatItsFilePaints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<bool>("loads");
    const QSize screen(16383, 16383);
    // A GIF keeps such a canvas at a coarser scale; the other kinds refuse it.
    QTest::newRow("GIF of 26 bytes, no code") << "empty.gif" << gifClaiming(screen, false) << screen << true;
    QTest::newRow("GIF of 35 bytes, one pixel") << "one.gif" << gifClaiming(screen, true) << screen << true;
    QByteArray runs;
    for (int i = 0; i < 28; ++i)
        runs += QByteArray("\xff\x01", 2);
    runs += QByteArray("\0\1", 2); // end of the picture
    QTest::newRow("run-length BMP of 120 bytes")
        << "runs.bmp" << bmpClaiming(16000, 16000, 8, 1, runs) << QSize(16000, 16000) << false;
    const QByteArray icon = pngIconClaiming(QSize(16000, 16000));
    QTest::newRow("PNG icon of a few bytes") << "png.ico" << icon << QSize(16000, 16000) << false;
    // Within what any file may take, a plain background around a few painted pixels loads.
    QTest::newRow("GIF of 35 bytes, ordinary screen")
        << "small.gif" << gifClaiming(QSize(1600, 1200), true) << QSize(1600, 1200) << true;
    QTest::newRow("run-length BMP, ordinary size")
        << "small.bmp" << bmpClaiming(1600, 1200, 8, 1, runs) << QSize(1600, 1200) << true;
}

// A few bytes claiming a huge canvas are refused with a clear text before anything is set aside;
// the process's memory never grows by 100 MB for them, also when they load and are drawn.
void TPictureTest::packedClaimTakesWhatItsFilePaints()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QSize, claimed);
    QFETCH(bool, loads);
    const QString path = m_dir.makeFile(name, file);
    QString error;
    QSize loaded;
    qint64 peak = -1;
    const auto outcome = MemoryLimit::run(qint64(512) << 20, [&] {
        peak = peakGrowth([&] {
            TPicture picture;
            error = loadError(picture, path);
            if (picture.graphic()) {
                loaded = QSize(picture.width(), picture.height());
                QImage frame(191, 193, QImage::Format_RGB32);
                QPainter painter(&frame);
                picture.graphic()->draw(painter, QRectF(frame.rect()), true);
            }
        });
        return true;
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
    // An icon's PNG entry is its own file: counted from where it begins.
    const qint64 packed = name.endsWith(QLatin1String(".ico")) ? file.size() - 22 : file.size();
    QCOMPARE(error, loads ? QString() : PictureBudget::beyondFileText(claimed, packed));
    QCOMPARE(loaded, loads ? claimed : QSize());
    QVERIFY(peak >= 0);
    QVERIFY2(peak < qint64(100) << 20, qPrintable(QString::number(peak >> 20) + QStringLiteral(" MB")));
}

// A flat picture of 3000 x 3000 pixels (36 MB once read, beyond what any file may take) whose LZW
// codes do paint the whole canvas is an ordinary picture.
void TPictureTest::largeGifThatItsCodesPaintLoads()
{
    QImage flat(3000, 3000, QImage::Format_RGB32);
    flat.fill(QColor(40, 120, 200));
    const QString path = m_dir.path(QStringLiteral("flat.gif"));
    PictureWriter::save(flat, path);
    QVERIFY(QFileInfo(path).size() * PictureBudget::LzwPixelsPerByte * 4 > PictureBudget::PackedFloorBytes);
    TPicture picture;
    const QString error = loadError(picture, path);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QSize(picture.width(), picture.height()), flat.size());
}

// A frame of 2000 x 2000 pixels in the middle of a screen of 16383 x 16383 (a gigabyte once read,
// far beyond what 3 KB of codes paint): kept at a coarser scale, it still shows at its place,
// the rest of the canvas see-through, and it shows and prints at its claimed size.
void TPictureTest::gifCanvasBeyondItsCodesShowsCoarser()
{
    QImage flat(2000, 2000, QImage::Format_RGB32);
    flat.fill(QColor(200, 24, 24));
    const QString written = m_dir.path(QStringLiteral("frame.gif"));
    PictureWriter::save(flat, written);
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    constexpr int Descriptor = 13 + 3 * 256; // after the screen and its colour table
    QCOMPARE(bytes.at(Descriptor), '\x2c');
    bytes.replace(6, 4, le16(16383) + le16(16383));
    bytes.replace(Descriptor + 1, 4, le16(7000) + le16(7000));
    const QString path = m_dir.makeFile(QStringLiteral("canvas.gif"), bytes);
    QVERIFY(
        !PictureBudget::fitsPacked(QSize(16383, 16383), 4, bytes.size(), PictureBudget::LzwPixelsPerByte));
    QImage opaque(400, 400, QImage::Format_RGB32), seeThrough(400, 400, QImage::Format_RGB32);
    QString error;
    QSize loaded;
    qint64 peak = -1;
    const auto outcome = MemoryLimit::run(qint64(512) << 20, [&] {
        peak = peakGrowth([&] {
            TPicture picture;
            error = loadError(picture, path);
            if (!picture.graphic())
                return;
            loaded = QSize(picture.width(), picture.height());
            opaque.fill(Qt::green);
            seeThrough.fill(Qt::green);
            QPainter onOpaque(&opaque), onSeeThrough(&seeThrough);
            picture.graphic()->draw(onOpaque, QRectF(opaque.rect()), false);
            picture.graphic()->draw(onSeeThrough, QRectF(seeThrough.rect()), true);
        });
        return true;
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(loaded, QSize(16383, 16383));
    // The frame spans 7000 .. 9000 of 16383: 171 .. 219 of 400.
    QCOMPARE(opaque.pixelColor(195, 195), QColor(200, 24, 24));
    QCOMPARE(seeThrough.pixelColor(195, 195), QColor(200, 24, 24));
    QCOMPARE(opaque.pixelColor(20, 20), QColor(Qt::white));
    QCOMPARE(seeThrough.pixelColor(20, 20), QColor(Qt::green));
    QCOMPARE(seeThrough.pixelColor(380, 380), QColor(Qt::green));
    QVERIFY2(peak >= 0 && peak < qint64(100) << 20,
        qPrintable(QString::number(peak >> 20) + QStringLiteral(" MB")));
}

void TPictureTest::changedAndClear()
{
    TPicture picture;
    QSignalSpy changed(&picture, &TPicture::changed);
    picture.loadFromFile(m_dir.makeImage(QStringLiteral("c.bmp"), TestDir::pattern(12, 7)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picture.width(), 12);
    picture.clear();
    QCOMPARE(changed.count(), 2);
    // An empty picture still answers for its size, with zeros, so callers need not look for a
    // graphic first.
    QVERIFY(picture.empty());
    QCOMPARE(picture.width(), 0);
    QCOMPARE(picture.height(), 0);
    picture.clear(); // nothing to clear: nothing changes
    QCOMPARE(changed.count(), 2);
}

void TPictureTest::registrationTable()
{
    QStringList extensions;
    for (const TPicture::FileFormat &format : TPicture::fileFormats())
        extensions << format.extension;
    // Both order and spelling are fixed by this comparison. GIF stands in capitals in the table
    // although d.gif loads, so a lookup must not compare the strings exactly.
    QCOMPARE(extensions, QStringList({"bmp", "ico", "wmf", "emf", "jpg", "jpeg", "GIF"}));
    QCOMPARE(TPicture::fileFormats().back().description, QStringLiteral("GIF Image"));
}

// Read beside the window and loaded on the picture's thread, with the loader's own error for a refused
// file, the picture as it was then.
void TPictureTest::backgroundLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("bitmap") << "a.bmp" << QByteArray() << QString();
    QTest::newRow("unknown extension")
        << "a.xyz" << QByteArray("x") << "Extension de fichier graphique inconnue (.xyz)";
    QTest::newRow("damaged bitmap") << "b.bmp" << QByteArray("BM not a bitmap") << "*";
}

void TPictureTest::backgroundLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString path
        = bytes.isEmpty() ? m_dir.makeImage(name, TestDir::pattern(30, 20)) : m_dir.makeFile(name, bytes);
    BackgroundReads reads;
    TPicture picture;
    picture.loadFromFile(m_dir.makeImage(QStringLiteral("before.bmp"), TestDir::pattern(7, 5)));
    int done = 0;
    QString seen;
    picture.loadInBackground(reads, path, TGraphic::Pixels::Now, [&](const std::exception_ptr &refused) {
        ++done;
        try {
            if (refused)
                std::rethrow_exception(refused);
        } catch (const Exception &e) {
            seen = e.message();
        }
    });
    QVERIFY(picture.loading());
    QCOMPARE(picture.width(), 7);
    QTRY_COMPARE(done, 1);
    QVERIFY(!picture.loading());
    if (error.isEmpty()) {
        QVERIFY(seen.isEmpty());
        QCOMPARE(picture.width(), 30);
    } else {
        QVERIFY(!seen.isEmpty());
        if (error != QLatin1String("*"))
            QCOMPARE(seen, error);
        QCOMPARE(picture.width(), 7);
    }
}

// What comes after a load in the background wins over it: its result is dropped on arrival.
void TPictureTest::laterChangeDropsABackgroundLoad_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another load") << "load";
    QTest::newRow("cleared") << "clear";
    QTest::newRow("another graphic") << "graphic";
}

void TPictureTest::laterChangeDropsABackgroundLoad()
{
    QFETCH(QString, change);
    const QString first = m_dir.makeImage(QStringLiteral("first.bmp"), TestDir::pattern(30, 20));
    const QString second = m_dir.makeImage(QStringLiteral("second.bmp"), TestDir::pattern(12, 9));
    BackgroundReads reads;
    TPicture picture;
    int firstDone = 0;
    int secondDone = 0;
    picture.loadInBackground(
        reads, first, TGraphic::Pixels::Now, [&](const std::exception_ptr &) { ++firstDone; });
    if (change == QLatin1String("load")) {
        picture.loadInBackground(
            reads, second, TGraphic::Pixels::Now, [&](const std::exception_ptr &) { ++secondDone; });
    } else if (change == QLatin1String("clear")) {
        picture.clear();
    } else {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->loadFromFile(second);
        picture.setGraphic(std::move(bitmap));
    }
    QVERIFY(picture.loading() == (change == QLatin1String("load")));
    QTRY_VERIFY(!picture.loading());
    QTest::qWait(200); // a late answer to the first load, which must be dropped, has time to come
    QCoreApplication::sendPostedEvents();
    QCOMPARE(firstDone, 0);
    QCOMPARE(secondDone, change == QLatin1String("load") ? 1 : 0);
    QCOMPARE(picture.width(), change == QLatin1String("clear") ? 0 : 12);
}

BRINDLEWICK_TEST_MAIN(TPictureTest)
#include "tst_tpicture.moc"
