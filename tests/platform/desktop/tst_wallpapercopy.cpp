// The wallpaper's copy in the program's data folder, made for GNOME's settings (the keyfile
// backend in a private configuration folder): what is no picture, or a picture beyond the
// budget, is refused before a byte is copied; a picture of another kind is stored as PNG with
// its very pixels; a run stopped part-way leaves no copy and the desktop as it was.

#include "platform/desktop/Wallpaper.h"
#include "platform/desktop/WallpaperStrategy.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/PngBandWriter.h"
#include "platform/graphics/TPicture.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/StopAfterFirstStep.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <cerrno>

namespace {

using namespace TestFiles;

QStringList storedCopies()
{
    return QDir(Wallpaper::storageFolder())
        .entryList({QStringLiteral("wallpaper-*")}, QDir::Files | QDir::Hidden);
}

QString shownPicture()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {"get", "org.gnome.desktop.background", "picture-uri"});
    gsettings.waitForFinished(20000);
    return QUrl(WallpaperText::parseGVariantString(QString::fromUtf8(gsettings.readAllStandardOutput())))
        .toLocalFile();
}

// A sparse file: its size claimed, no block written.
QString sparseFile(const TestDir &dir, const QString &name, qint64 size)
{
    QFile file(dir.path(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return file.fileName();
}

// The signature and header of a PNG file claiming `size`, then the start of its (empty) pixel
// data: all a reader needs to tell its size.
QByteArray pngHeaderClaiming(QSize size)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PngBandWriter header(buffer, size, false);
    return buffer.data() + QByteArray("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
}

QString storedCopy()
{
    const QStringList copies = storedCopies();
    return copies.size() == 1 ? QDir(Wallpaper::storageFolder()).filePath(copies.first()) : QString();
}

QImage decodedCopy()
{
    const QStringList copies = storedCopies();
    if (copies.size() != 1)
        return {};
    return QImageReader(QDir(Wallpaper::storageFolder()).filePath(copies.first())).read();
}

} // namespace

class TestWallpaperCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDir> m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    }

    void init()
    {
        m_dir = std::make_unique<TestDir>();
        QDir(Wallpaper::storageFolder()).removeRecursively();
        const QString before = m_dir->path(QStringLiteral("before.jpg"));
        QFile::copy(
            m_dir->makeFile(QStringLiteral("red.jpg"), JpegCodec::encode(TestDir::pattern(16, 16))), before);
        QVERIFY(Wallpaper::set(before));
        QCOMPARE(storedCopies().size(), 1);
    }

    // Refused with the loader's words (or the budget's), before the copy is made: the desktop
    // keeps the picture it showed.
    void refusedBeforeAnythingIsCopied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("logged");
        QTest::newRow("4 GB of zeros named .jpg") << "x.jpg" << QByteArray() << (qint64(4) << 30) << "";
        const QSize huge(200000, 200000);
        QTest::newRow("PNG beyond the budget")
            << "huge.png" << pngHeaderClaiming(huge) << qint64(0) << PictureBudget::tooLargeText(huge);
        QTest::newRow("no PNG") << "bad.png" << QByteArray("no picture") << qint64(0)
                                << "Image PNG incorrecte";
        QTest::newRow("no bitmap") << "bad.bmp" << QByteArray("no picture") << qint64(0)
                                   << "Image bitmap incorrecte";
    }
    void refusedBeforeAnythingIsCopied()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QString, logged);
        const QString shown = shownPicture();
        const QString path = size > 0 ? sparseFile(*m_dir, name, size) : m_dir->makeFile(name, head);
        QVERIFY(!path.isEmpty());
        QString expected = logged;
        if (expected.isEmpty()) {
            // Whatever the picture loader says of it, in its own words.
            TPicture picture;
            try {
                picture.loadFromFile(path);
                QFAIL("the loader took zeros for a picture");
            } catch (const Exception &error) {
                expected = error.message();
            }
        }
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QRegularExpression::escape(name + QStringLiteral(": ") + expected) + QLatin1Char('$')));
        QVERIFY(!Wallpaper::set(path));
        QCOMPARE(storedCopies().size(), 1);
        QCOMPARE(shownPicture(), shown);
    }

    // Stored as PNG row by row, with the pixels the picture loader gives, transparency included.
    void otherKindsAreStoredAsTheirPixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bitmap") << "photo.bmp";
        QTest::newRow("icon") << "small.ico";
        QTest::newRow("GIF") << "flat.gif";
    }
    void otherKindsAreStoredAsTheirPixels()
    {
        QFETCH(QString, name);
        QImage picture = TestDir::pattern(301, 157);
        if (name.endsWith(QLatin1String(".ico"))) {
            picture = QImage(32, 32, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter(&picture).fillRect(4, 4, 20, 12, QColor(200, 30, 90));
        }
        const QString path = m_dir->path(name);
        PictureWriter::save(picture, path);
        QVERIFY(Wallpaper::set(path));
        TPicture loaded;
        loaded.loadFromFile(path);
        const QImage expected = loaded.graphic()->toImage();
        const QImage copy = decodedCopy();
        QCOMPARE(copy.size(), expected.size());
        QCOMPARE(copy.hasAlphaChannel(), expected.hasAlphaChannel());
        const QImage::Format format
            = expected.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QCOMPARE(copy.convertToFormat(format), expected.convertToFormat(format));
        QCOMPARE(shownPicture(), QDir(Wallpaper::storageFolder()).filePath(storedCopies().first()));
    }

    // A photo taken turned is stored upright, its pixels turned and its EXIF block saying so, so
    // that a desktop that reads the orientation and one that ignores it (xwallpaper, feh) both
    // show it standing; the block's other facts (the date taken) stay.
    void turnedPhotoIsStoredUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("a quarter turn clockwise") << 6 << false;
        QTest::newRow("a quarter turn clockwise, big-endian block") << 6 << true;
        QTest::newRow("half a turn") << 3 << false;
        QTest::newRow("a quarter turn anticlockwise") << 8 << false;
        QTest::newRow("mirrored") << 2 << false;
    }
    void turnedPhotoIsStoredUpright()
    {
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        const QSize stored(64, 40);
        const QString path = m_dir->makeFile(
            QStringLiteral("turned.jpg"), TaggedPhoto::photo(stored, orientation, bigEndian));
        QVERIFY(Wallpaper::set(path));
        const QString copy = storedCopy();
        QVERIFY(copy.endsWith(QLatin1String(".jpg")));
        QCOMPARE(shownPicture(), copy);
        const QByteArray bytes = contents(copy);
        QCOMPARE(JpegCodec::readHeader(bytes).orientation, 1);
        QVERIFY(bytes.contains(TaggedPhoto::DateTaken));
        QImageReader reader(copy);
        reader.setAutoTransform(false); // the pixels as a tool that ignores the orientation sees them
        const QImage image = reader.read();
        const bool turns = orientation >= 5;
        QCOMPARE(image.size(), turns ? stored.transposed() : stored);
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
        const int w = image.width(), h = image.height();
        const QList<QPair<QPoint, QColor>> expected {{{w / 4, h / 4}, corners.topLeft},
            {{3 * w / 4, h / 4}, corners.topRight}, {{w / 4, 3 * h / 4}, corners.bottomLeft},
            {{3 * w / 4, 3 * h / 4}, corners.bottomRight}};
        for (const auto &[at, colour] : expected) {
            const QColor seen = image.pixelColor(at);
            QVERIFY2(qAbs(seen.red() - colour.red()) < 24 && qAbs(seen.green() - colour.green()) < 24
                    && qAbs(seen.blue() - colour.blue()) < 24,
                qPrintable(seen.name() + QStringLiteral(" for ") + colour.name()));
        }
    }

    // A folder the copy cannot go into is logged with the system's reason.
    void folderThatCannotBeMadeNamesTheReason()
    {
        const QString path
            = m_dir->makeFile(QStringLiteral("photo.jpg"), JpegCodec::encode(TestDir::pattern(16, 16)));
        const QString folder = Wallpaper::storageFolder();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QLatin1Char('^')
                + QRegularExpression::escape(path + QStringLiteral(": Ne peut créer le dossier ") + folder
                    + QStringLiteral(" : ") + systemErrorText(ENOTDIR))
                + QLatin1Char('$')));
        const bool shown = Wallpaper::set(path);
        QFile::remove(folder);
        QVERIFY(!shown);
    }

    // As a job runs it: the copy encoded and the desktop's tool run on a worker thread, which has no
    // event loop of its own.
    void setFromAWorkerThread()
    {
        PictureWriter::save(TestDir::pattern(301, 157), m_dir->path(QStringLiteral("photo.bmp")));
        bool shown = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { shown = Wallpaper::set(m_dir->path(QStringLiteral("photo.bmp"))); }));
        worker->start();
        QVERIFY(worker->wait(60000));
        QVERIFY(shown);
        QCOMPARE(storedCopies().size(), 1);
        QCOMPARE(shownPicture(), QDir(Wallpaper::storageFolder()).filePath(storedCopies().first()));
    }

    // Stopped after its first block or strip: no new copy, the desktop still shows what it showed.
    void stoppedPartWayLeavesNoCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("JPEG copied") << "large.jpg";
        QTest::newRow("bitmap encoded") << "photo.bmp";
        QTest::newRow("turned photo encoded") << "turned.jpg";
    }
    void stoppedPartWayLeavesNoCopy()
    {
        QFETCH(QString, name);
        QString path;
        if (name == QLatin1String("turned.jpg"))
            path = m_dir->makeFile(name, TaggedPhoto::photo(QSize(300, 400), 6));
        else if (name.endsWith(QLatin1String(".jpg")))
            path = m_dir->makeFile(
                name, JpegCodec::encode(TestDir::pattern(64, 64)) + QByteArray(3 << 20, '\0'));
        else
            path = m_dir->makeImage(name, TestDir::pattern(300, 400));
        const QStringList before = storedCopies();
        const QString shown = shownPicture();
        StopAfterFirstStep progress;
        bool aborted = false;
        try {
            Wallpaper::set(path, progress);
        } catch (const EAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(progress.reports(), 1);
        QCOMPARE(storedCopies(), before);
        QCOMPARE(shownPicture(), shown);
    }
};

BRINDLEWICK_TEST_MAIN(TestWallpaperCopy)
#include "tst_wallpapercopy.moc"
