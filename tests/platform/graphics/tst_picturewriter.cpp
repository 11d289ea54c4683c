// Writing a picture with content that matches its file name, and the safe writer
// under it: a failed write (a full disk, a read-only file) keeps the old file whole
// and leaves nothing behind, and a file replaced by its own re-encoding stays readable.

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

namespace {

using namespace TestFiles;

// Four flat colours: any writer of 256 colours or more keeps them.
QImage quarters(int width, int height)
{
    // The image starts with undefined pixels, so the four rectangles must cover it all. The right
    // and lower ones take what halving leaves: a width of 5 is split into 2 and 3.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return image;
}

// The mean difference of the colour channels between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    double total = 0;
    // One common format makes a palette picture comparable with a true-colour one; alpha is left
    // out of the sum.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            // Both pictures are read at the same coordinates, so callers compare the sizes first.
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            total += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // The sum is shared out over three channels: pixels that are each 12 off in red alone give a
    // mean of 4. The picture must have at least one pixel.
    return total / (3.0 * x.width() * x.height());
}

} // namespace

class TestPictureWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contentMatchesTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("tolerance"); // mean difference per colour channel
        QTest::newRow("jpg") << "out.jpg" << QByteArray("jpeg") << 4.0;
        QTest::newRow("JPEG") << "out.JPEG" << QByteArray("jpeg") << 4.0;
        QTest::newRow("gif") << "out.gif" << QByteArray("gif") << 8.0; // quantised on 5 bits a channel
        QTest::newRow("GIF") << "out.GIF" << QByteArray("gif") << 8.0;
        QTest::newRow("ico") << "out.ico" << QByteArray("ico") << 0.0;
        QTest::newRow("BMP") << "out.BMP" << QByteArray("bmp") << 0.0;
        QTest::newRow("no extension") << "out" << QByteArray("bmp") << 0.0;
        QTest::newRow("png") << "out.png" << QByteArray("png") << 0.0;
        QTest::newRow("PNG") << "out.PNG" << QByteArray("png") << 0.0;
    }

    void contentMatchesTheName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(double, tolerance);
        TestDir dir;
        const QImage picture = quarters(48, 40);
        PictureWriter::save(picture, dir.path(name));
        // One entry of exactly this name: nothing was left beside it, and no extension was added
        // or changed.
        QCOMPARE(filesIn(dir.path()), QStringList {name});
        // The reader decides by the content alone.
        QImageReader reader(dir.path(name));
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        const QImage read = reader.read();
        // The size comes first, because meanDifference relies on it.
        QCOMPARE(read.size(), picture.size());
        QVERIFY(meanDifference(read, picture) <= tolerance);
    }

    // A picture with an alpha channel keeps it in PNG, the one kind written here that holds it.
    void pngKeepsTheAlphaChannel()
    {
        TestDir dir;
        QImage picture(31, 17, QImage::Format_ARGB32);
        picture.fill(qRgba(200, 40, 90, 128));
        picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
        PictureWriter::save(picture, dir.path(QStringLiteral("see-through.png")));
        QImageReader reader(dir.path(QStringLiteral("see-through.png")));
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(read, picture);
    }

    // A name whose extension is none of the kinds written is refused with a text that names it,
    // before any file (not even a staging one) is made.
    void extensionItCannotWriteIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("TIFF") << "out.tif"
                              << "tif";
        QTest::newRow("WebP, upper case") << "out.WEBP"
                                          << "webp";
        QTest::newRow("a picture's name with another after it") << "photo.jpg.txt"
                                                                << "txt";
    }
    void extensionItCannotWriteIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        TestDir dir;
        const QString path = dir.path(name);
        const auto error = errorFrom<EFCreateError>([&] { PictureWriter::save(quarters(8, 6), path); });
        QVERIFY(error);
        QCOMPARE(error->message(),
            QStringLiteral("Ne peut créer le fichier %1 : ce programme n'écrit pas d'image .%2 (il écrit "
                           ".bmp, .jpg, .jpeg, .png, .gif et .ico)")
                .arg(path, extension));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    // Unlike the four flat colours of quarters, this pattern is not sure to fit a GIF's table, so
    // the colours may shift, but by less than 8 a channel on average.
    void gifOfManyColoursKeepsItsLook()
    {
        TestDir dir;
        const QImage picture = TestDir::pattern(120, 90);
        PictureWriter::save(picture, dir.path(QStringLiteral("many.gif")));
        const QImage read(dir.path(QStringLiteral("many.gif")), "gif");
        QCOMPARE(read.size(), picture.size());
        QVERIFY(read.colorCount() <= 256);
        QVERIFY(meanDifference(read, picture) < 8);
    }

    void jpegIsBaselineAtQuality90()
    {
        TestDir dir;
        const QImage picture = TestDir::pattern(64, 48);
        PictureWriter::save(picture, dir.path(QStringLiteral("a.jpg")));
        // No quality is passed to save, so equal bytes show that it encodes at 90 by itself.
        const QByteArray written = contents(dir.path(QStringLiteral("a.jpg")));
        // The program's own encoder at quality 90 gives these very bytes.
        QCOMPARE(written, JpegCodec::encode(picture, 90));
        // FF C0 starts a baseline frame, where a progressive one has FF C2. In the compressed data
        // an FF byte is followed by a zero or a restart marker, so the pair cannot turn up there
        // by chance.
        QVERIFY(written.contains("\xff\xc0")); // baseline frame
    }

    // A BMP file states its own size and its pixels' size in 32-bit fields: 4 GiB less one
    // byte, headers included, is the most it can hold. Beyond, the writer refuses before the
    // file is created instead of writing fields that wrapped around.
    void bitmapSizeLimit_data()
    {
        // The sizes in the rows are 54 bytes of headers plus the padded rows. The products are
        // taken in qint64, as they go beyond 32 bits.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<bool>("writable");
        // Rows of 3 x 21845 = 65535 bytes, padded to 65536.
        QTest::newRow("just within") << QSize(21845, 65535) << qint64(54) + qint64(65536) * 65535 << true;
        // 65536 x 65536 is 2^32 already, before the 54 bytes of headers; with one row less the
        // file has 4294901814 bytes and still fits.
        QTest::newRow("one row more") << QSize(21845, 65536) << qint64(54) + 65536 * qint64(65536) << false;
        QTest::newRow("40000 x 40000") << QSize(40000, 40000) << qint64(54) + 120000 * qint64(40000) << false;
        // 3 pixels take 9 bytes, padded to 12, so the file has 78 bytes.
        QTest::newRow("small") << QSize(3, 2) << qint64(54 + 12 * 2) << true;
    }

    void bitmapSizeLimit()
    {
        QFETCH(QSize, size);
        QFETCH(qint64, fileSize);
        QFETCH(bool, writable);
        QCOMPARE(TBitmap::bmpFileSize(size), fileSize);
        // checkWritable reports only by throwing, so an empty result means that the size fits.
        const auto error = errorFrom<EFCreateError>([&] { TBitmap::checkWritable(size); });
        QCOMPARE(!error.has_value(), writable);
        if (error)
            QCOMPARE(error->message(),
                QStringLiteral(
                    "Image trop grande pour le format BMP (%1 x %2 pixels) : un fichier BMP ne peut "
                    "dépasser 4 Go")
                    .arg(size.width())
                    .arg(size.height()));
    }

    // One row of 1.43 billion pixels, held in one bit each (180 MB): as a BMP file 4.3 GB.
    void bitmapBeyondFourGigabytesIsNotCreated()
    {
        // At three bytes a pixel the row takes 4294967298 bytes, 2 more than 2^32: a 32-bit field
        // would wrap round to a tiny size that looks valid.
        QImage wide(1431655766, 1, QImage::Format_Mono);
        // Memory for the image may be refused, and a null image would not test the limit.
        QVERIFY(!wide.isNull());
        TestDir dir;
        const QString path = dir.path(QStringLiteral("wide.bmp"));
        // Should writing start after all, it is stopped at 1 MiB instead of filling the disk with
        // gigabytes.
        FileSizeLimit disk(1 << 20);
        const auto error = errorFrom<EFCreateError>([&] { PictureWriter::save(wide, path); });
        QVERIFY2(error, "a BMP beyond 4 GiB was written");
        QVERIFY2(error->message().startsWith(QLatin1String("Image trop grande pour le format BMP")),
            qPrintable(error->message()));
        // Hidden entries are listed too, since a temporary file may have a name that starts with a
        // dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList {});
    }

    void replacingAFileWithItsOwnReencoding()
    {
        TestDir dir;
        const QString path
            = dir.makeFile(QStringLiteral("self.jpg"), JpegCodec::encode(quarters(64, 64), 50));
        // Read through a mapping that is still open while the file is replaced.
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const uchar *mapped = source.map(0, source.size());
        QVERIFY(mapped);
        // fromRawData copies nothing: the decoder reads straight from the mapping, which must stay
        // open until it is done.
        const QImage decoded = JpegCodec::decode(
            QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), source.size()), 8);
        PictureWriter::save(decoded.scaled(32, 32), path);
        // The old picture was 64 x 64, so this size shows that the new content is in place.
        QCOMPARE(QImage(path, "jpeg").size(), QSize(32, 32));
        QCOMPARE(filesIn(dir.path()), QStringList {"self.jpg"});
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bitmap") << "old.bmp";
        QTest::newRow("JPEG") << "old.jpg";
        QTest::newRow("GIF") << "old.gif";
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, name);
        TestDir dir;
        const QString path = dir.makeFile(name, "old contents");
        try {
            // As a BMP the picture needs over 360000 bytes, far more than the 4096 allowed. The
            // limit belongs to the try block, so it is gone again before a handler or the checks
            // below run.
            FileSizeLimit full(4096);
            PictureWriter::save(TestDir::pattern(400, 300), path);
            QFAIL("the picture fitted on a full disk");
        } catch (const EInOutError &error) {
            // The failure may show while writing or when the file is to be put in place; either
            // exception will do, as long as its text names the file asked for and not a temporary
            // one.
            QCOMPARE(error.message(), QStringLiteral("Le fichier est trop volumineux : ") + path);
        } catch (const EFCreateError &error) {
            QCOMPARE(error.message(), QStringLiteral("Ne peut créer le fichier ") + path);
        }
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(filesIn(dir.path()), QStringList {name});
    }

    void readOnlyFileIsNotReplaced()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("locked.bmp"), "old contents");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        const auto error = errorFrom<EFCreateError>([&] { PictureWriter::save(quarters(8, 8), path); });
        QVERIFY2(error, "a read-only file was replaced");
        QCOMPARE(error->message(),
            QStringLiteral("Ne peut créer le fichier ") + path + QStringLiteral(" : Accès refusé"));
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(filesIn(dir.path()), QStringList {"locked.bmp"});
    }

    void folderThatCannotBeWritten()
    {
        if (NobodyRun::isRoot()) {
            // Root writes into any folder: the case runs as nobody.
            NobodyRun::verifyAsNobody({QStringLiteral("folderThatCannotBeWritten")});
            return;
        }
        TestDir dir;
        const QString folder = dir.makeDir(QStringLiteral("closed"));
        // The owner may still list and enter the folder but not create anything in it; the listing
        // below needs that right to read.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString path = folder + QStringLiteral("/new.bmp");
        QVERIFY_THROWS_EXCEPTION(EFCreateError, PictureWriter::save(quarters(8, 8), path));
        QCOMPARE(filesIn(folder), QStringList {});
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void uncommittedContentIsDiscarded()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("keep.bmp"), "old contents");
        {
            // The writer goes out of scope without a commit, as it would when an exception passes
            // through; its destructor has to drop the new content.
            SafeFileWriter writer(path);
            writer.open();
            writer.device().write("new contents");
        }
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(filesIn(dir.path()), QStringList {"keep.bmp"});
    }

    void replacementKeepsThePermissions()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("shared.bmp"), "old contents");
        // 0604 is a mode that new files do not normally get, so finding it afterwards shows that
        // it was carried over from the old file. chmod sets it regardless of the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0604) == 0);
        PictureWriter::save(quarters(8, 8), path);
        struct stat status { };
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        // The mask drops the file type bits, which st_mode holds as well.
        QCOMPARE(status.st_mode & 07777, mode_t(0604));
    }
};

BRINDLEWICK_TEST_MAIN(TestPictureWriter)
#include "tst_picturewriter.moc"
