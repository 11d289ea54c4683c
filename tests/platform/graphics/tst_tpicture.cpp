// The picture loader: the corpus of public test pictures as a table, the extension
// rules, the errors' texts and a refused file leaving the picture as it was; files that
// are not regular files, files far larger than their picture, and headers that claim
// more pixels than the machine's memory holds.

#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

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
    void changedAndClear();
    void registrationTable();

private:
    TestDir m_dir;
};

namespace {

QString loadError(TPicture &picture, const QString &path)
{
    try {
        picture.loadFromFile(path);
    } catch (const Exception &error) {
        return error.message();
    }
    return {};
}

} // namespace

void TPictureTest::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString corpus = TestMain::pictureCorpus();
    QFile manifest(corpus + QStringLiteral("/MANIFEST.tsv"));
    QVERIFY(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    manifest.readLine(); // the column names
    while (!manifest.atEnd()) {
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
    if (expected == QLatin1String("valid")) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(picture.width() > 0 && picture.height() > 0);
    }
    if (!error.isEmpty()) {
        QVERIFY(picture.graphic() == nullptr);
        QVERIFY(!error.trimmed().isEmpty());
    } else {
        QImage frame(191, 193, QImage::Format_RGB32);
        QPainter painter(&frame);
        picture.graphic()->draw(painter, QRectF(frame.rect()), true);
    }
}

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
    QTest::newRow("dots in name") << "g.old.jpg"
                                  << "TJPEGImage";
    QTest::newRow("dotted folder") << "h.bmp.d/i.bmp"
                                   << "TBitmap";
}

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
        QFile::copy(m_dir.makeImage(QStringLiteral("made.ico"), TestDir::pattern(32, 32)), m_dir.path(name));
    } else {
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
    const auto error = errorFrom<EInvalidGraphic>([&] { picture.loadFromFile(m_dir.path(name)); });
    QVERIFY2(error, "loaded");
    QCOMPARE(error->message(), text);
}

void TPictureTest::damagedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QByteArray bmp = TBitmap(TestDir::pattern(8, 8)).toBmpBytes();
    QTest::newRow("bitmap of text") << "x.bmp" << QByteArray("not a bitmap") << "Image bitmap incorrecte";
    QTest::newRow("bitmap header only") << "x.bmp" << bmp.left(30) << "Image bitmap incorrecte";
    QTest::newRow("empty bitmap") << "x.bmp" << QByteArray() << "Image bitmap incorrecte";
    QTest::newRow("icon of text") << "x.ico" << QByteArray("no icon at all") << "Image icône incorrecte";
    QTest::newRow("bitmap named icon") << "x.ico" << bmp << "Image icône incorrecte";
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
    QTest::newRow("damaged bitmap") << "x.bmp" << QByteArray("BM");
    QTest::newRow("damaged icon") << "x.ico" << QByteArray("\0\0\1\0\5\0", 6);
}

void TPictureTest::refusedLoadKeepsPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    TPicture picture;
    picture.loadFromFile(m_dir.makeImage(QStringLiteral("before.bmp"), TestDir::pattern(30, 20)));
    const TGraphic *before = picture.graphic();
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
    const QString path = m_dir.path(QStringLiteral("gone.jpg"));
    QCOMPARE(loadError(picture, path), QStringLiteral("Ne peut ouvrir le fichier %1").arg(path));
}

void TPictureTest::fifoIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"x.jpg", "x.bmp", "x.gif", "x.ico", "x.wmf"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A FIFO named like a picture (dropped, or put in place of a listed file) is refused without
// waiting for a writer that never comes.
void TPictureTest::fifoIsRefusedAtOnce()
{
    QFETCH(QString, name);
    const QString path = m_dir.makeDir(QStringLiteral("fifos")) + QLatin1Char('/') + name;
    FifoWatch watch(path);
    QVERIFY(watch.created());
    TPicture picture;
    const QString error = loadError(picture, path);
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
    QVERIFY(file.resize(qint64(4) << 30));
    file.close();
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        TPicture picture;
        picture.loadFromFile(path);
        QImage frame(191, 193, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        picture.graphic()->draw(painter, QRectF(frame.rect()), false);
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
    const auto le32 = [&header](quint32 v) { header.append(reinterpret_cast<const char *>(&v), 4); };
    const auto le16 = [&header](quint16 v) { header.append(reinterpret_cast<const char *>(&v), 2); };
    const quint32 pixelBytes = quint32(side) * side * 2;
    le32(54 + pixelBytes);
    le32(0);
    le32(54);
    le32(40);
    le32(side);
    le32(side);
    le16(1);
    le16(16);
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
    QCOMPARE(static_cast<const TBitmap *>(picture.graphic())->image().pixel(side - 1, 0), qRgb(0, 0, 0));
}

void TPictureTest::claimBeyondTheMemoryBudget_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<int>("bytesPerPixel");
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
    if (PictureBudget::fits(claimed, bytesPerPixel))
        QSKIP("this machine's memory budget holds even this picture");
    const QString path = QStringLiteral(FUZZSEEDS "/") + seed;
    const auto outcome = MemoryLimit::run(qint64(256) << 20, [&] {
        TPicture picture;
        return loadError(picture, path) == PictureBudget::tooLargeText(claimed);
    });
    QCOMPARE(outcome, MemoryLimit::Passed);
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
    QCOMPARE(extensions, QStringList({"bmp", "ico", "wmf", "emf", "jpg", "jpeg", "GIF"}));
    QCOMPARE(TPicture::fileFormats().back().description, QStringLiteral("GIF Image"));
}

BRINDLEWICK_TEST_MAIN(TPictureTest)
#include "tst_tpicture.moc"
