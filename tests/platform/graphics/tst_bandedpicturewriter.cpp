// A picture as its control shows it, written a band of rows at a time: the file holds the very
// bytes that drawing the whole control into one image and writing that gives, whatever the zoom
// and wherever a band's edge cuts the smoothing, also when the drawing is taken before the
// picture was decoded and drawn on a worker thread; a run stopped after its first band leaves
// nothing; a picture its kind cannot hold is refused before anything is drawn.

#include "platform/controls/TImage.h"
#include "platform/graphics/BandedPictureWriter.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ExpectError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StopAfterFirstStep.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"

#include <QPainter>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

using namespace TestFiles;

// The whole control drawn into one image over white, as the picture was written until now.
QImage wholeDrawing(const TImage &image)
{
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    image.drawPicture(painter);
    return shown;
}

// A control showing the file `source` stretched to `shown`, as the enlarged view zooms it.
struct Control {
    TImage image;

    Control(const QString &source, QSize shown, bool transparent)
    {
        image.picture().loadFromFile(source);
        image.setStretch(true);
        image.setTransparent(transparent);
        image.resize(shown);
    }
};

} // namespace

class TestBandedPictureWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Bands of 7 rows: at every zoom some band edge falls between two source rows that the
    // smoothing blends.
    void sameBytesAsTheWholeDrawing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("bitmap at 3x as bitmap") << "photo.bmp"
                                                << "out.bmp" << QSize(231, 123) << false;
        QTest::newRow("bitmap at 2.37x as bitmap") << "photo.bmp"
                                                   << "out.bmp" << QSize(182, 97) << false;
        QTest::newRow("bitmap at 0.6x as bitmap") << "photo.bmp"
                                                  << "out.bmp" << QSize(46, 25) << false;
        QTest::newRow("see-through bitmap") << "photo.bmp"
                                            << "out.bmp" << QSize(160, 90) << true;
        QTest::newRow("bitmap as JPEG") << "photo.bmp"
                                        << "out.jpg" << QSize(231, 123) << false;
        QTest::newRow("JPEG at 3x as JPEG") << "photo.jpg"
                                            << "out.jpg" << QSize(231, 123) << false;
        QTest::newRow("JPEG at 1.7x as JPEG") << "photo.jpg"
                                              << "out.jpg" << QSize(131, 70) << false;
        QTest::newRow("JPEG at 0.4x as JPEG") << "photo.jpg"
                                              << "out.jpg" << QSize(31, 16) << false;
        QTest::newRow("JPEG at 3x as bitmap") << "photo.jpg"
                                              << "out.bmp" << QSize(231, 123) << false;
        QTest::newRow("GIF at 2x as GIF") << "photo.gif"
                                          << "out.gif" << QSize(154, 82) << false;
        QTest::newRow("bitmap at 2.37x as PNG") << "photo.bmp"
                                                << "out.png" << QSize(182, 97) << false;
        QTest::newRow("JPEG at 0.4x as PNG") << "photo.jpg"
                                             << "out.PNG" << QSize(31, 16) << false;
    }
    void sameBytesAsTheWholeDrawing()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QSize, shown);
        QFETCH(bool, transparent);
        TestDir dir;
        const QImage photo = TestDir::pattern(77, 41);
        PictureWriter::save(photo, dir.path(QStringLiteral("photo.bmp")));
        PictureWriter::save(photo, dir.path(QStringLiteral("photo.jpg")));
        PictureWriter::save(photo, dir.path(QStringLiteral("photo.gif")));
        Control control(dir.path(source), shown, transparent);

        const QString expected = dir.path(QStringLiteral("whole-") + target);
        PictureWriter::save(wholeDrawing(control.image), expected);
        NoProgress progress;
        BandedPictureWriter::save(control.image.drawing(), shown, dir.path(target), progress, 7);

        QCOMPARE(contents(dir.path(target)), contents(expected));
    }

    // Taken on the window's thread, the drawing is written on a worker thread as a job writes it:
    // the same bytes.
    void sameBytesFromAWorkerThread_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("JPEG as JPEG") << "photo.jpg"
                                      << "out.jpg";
        QTest::newRow("bitmap as bitmap") << "photo.bmp"
                                          << "out.bmp";
    }
    void sameBytesFromAWorkerThread()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        TestDir dir;
        PictureWriter::save(TestDir::pattern(77, 41), dir.path(source));
        Control control(dir.path(source), QSize(231, 123), false);
        // Taken before the control was ever painted: a JPEG picture is decoded by the worker, not
        // by the window's thread that takes the drawing.
        const PictureDrawing drawing = control.image.drawing();
        if (const auto *jpeg = qobject_cast<const TJPEGImage *>(control.image.picture().graphic()))
            QCOMPARE(jpeg->decodeCount(), 0);
        const QString expected = dir.path(QStringLiteral("whole-") + target);
        PictureWriter::save(wholeDrawing(control.image), expected);

        const QSize size = control.image.size();
        const QString path = dir.path(target);
        QString failure;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                NoProgress progress;
                BandedPictureWriter::save(drawing, size, path, progress, 7);
            } catch (const Exception &error) {
                failure = error.message();
            }
        }));
        worker->start();
        QVERIFY(worker->wait(60000));
        QCOMPARE(failure, QString());
        QCOMPARE(contents(path), contents(expected));
    }

    // Stopped after the first band, the writer leaves no file and no staging file beside it, and a
    // file of that name keeps its old bytes.
    void stoppedAfterTheFirstBandLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("existing");
        QTest::newRow("new bitmap") << "out.bmp" << false;
        QTest::newRow("new JPEG") << "out.jpg" << false;
        QTest::newRow("replaced bitmap") << "out.bmp" << true;
        QTest::newRow("replaced JPEG") << "out.jpg" << true;
    }
    void stoppedAfterTheFirstBandLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(bool, existing);
        TestDir dir;
        const QString path = dir.path(QStringLiteral("pictures/") + target);
        dir.makeDir(QStringLiteral("pictures"));
        if (existing)
            dir.makeFile(QStringLiteral("pictures/") + target, "old contents");
        const QString source = dir.makeImage(QStringLiteral("photo.bmp"), TestDir::pattern(60, 40));
        Control control(source, QSize(180, 120), false);

        StopAfterFirstStep progress;
        QVERIFY(errorFrom<EAbort>([&] {
            BandedPictureWriter::save(control.image.drawing(), control.image.size(), path, progress, 10);
        }));
        QCOMPARE(progress.reports(), 1);
        QCOMPARE(
            filesIn(dir.path(QStringLiteral("pictures"))), existing ? QStringList {target} : QStringList {});
        if (existing)
            QCOMPARE(contents(path), QByteArray("old contents"));
    }

    // A disk that fills part-way (the first band of a bitmap lies at the file's end) keeps the old
    // file whole and leaves nothing beside it.
    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("bitmap") << "old.bmp";
        QTest::newRow("JPEG") << "old.jpg";
    }
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(QString, target);
        TestDir dir;
        dir.makeDir(QStringLiteral("pictures"));
        const QString path = dir.makeFile(QStringLiteral("pictures/") + target, "old contents");
        const QString source = dir.makeImage(QStringLiteral("photo.bmp"), TestDir::pattern(60, 40));
        Control control(source, QSize(400, 300), false);
        const PictureDrawing drawing = control.image.drawing();
        const auto error = errorFrom<EInOutError>([&] {
            FileSizeLimit full(4096);
            NoProgress progress;
            BandedPictureWriter::save(drawing, control.image.size(), path, progress, 10);
        });
        QVERIFY2(error, "the picture fitted on a full disk");
        QCOMPARE(error->message(), QStringLiteral("Le fichier est trop volumineux : ") + path);
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(filesIn(dir.path(QStringLiteral("pictures"))), QStringList {target});
    }

    // A picture its kind cannot hold is refused before a band is drawn or the file is made.
    void tooLargeForItsKindIsRefusedFirst_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("bitmap past 4 GiB")
            << "out.bmp" << QSize(40000, 40000)
            << QStringLiteral(
                   "Image trop grande pour le format BMP (40000 x 40000 pixels) : un fichier BMP ne "
                   "peut dépasser 4 Go");
        QTest::newRow("GIF drawn whole")
            << "out.gif" << QSize(9000, 9000)
            << QStringLiteral("Image trop grande pour le format GIF (9000 x 9000 pixels)");
        QTest::newRow("extension no kind has")
            << "out.tif" << QSize(60, 40)
            << QStringLiteral("Ne peut créer le fichier <dir>/out.tif : ce programme n'écrit pas d'image "
                              ".tif (il écrit .bmp, .jpg, .jpeg, .png, .gif et .ico)");
    }
    void tooLargeForItsKindIsRefusedFirst()
    {
        QFETCH(QString, target);
        QFETCH(QSize, shown);
        QFETCH(QString, message);
        TestDir dir;
        const QString source = dir.makeImage(QStringLiteral("photo.bmp"), TestDir::pattern(60, 40));
        Control control(source, QSize(60, 40), false);
        StopAfterFirstStep progress;
        const auto error = errorFrom<EFCreateError>(
            [&] { BandedPictureWriter::save(control.image.drawing(), shown, dir.path(target), progress); });
        QVERIFY(error);
        QCOMPARE(error->message(), QString(message).replace(QStringLiteral("<dir>"), dir.path()));
        QCOMPARE(progress.reports(), 0);
        QCOMPARE(filesIn(dir.path()), QStringList {"photo.bmp"});
    }
};

BRINDLEWICK_TEST_MAIN(TestBandedPictureWriter)
#include "tst_bandedpicturewriter.moc"
