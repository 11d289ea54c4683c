// Pictures on screen and what is read ahead for them: one account of the memory a picture shown
// may take holds them together, a picture on screen keeps no file open between its decodes, and
// a selection refuses at once a header that claims more than the memory budget.

#include "platform/graphics/DecodePool.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ChildRun.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <cstdio>
#include <optional>

namespace {

constexpr char PeakChild[] = "BRINDLEWICK_PEAK_CHILD";

// A small JPEG whose frame header claims `size`.
QByteArray claimingJpeg(QSize size)
{
    QByteArray data = JpegCodec::encode(TestDir::pattern(16, 16));
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(size.height()), data.data() + frame + 5);
    qToBigEndian(quint16(size.width()), data.data() + frame + 7);
    return data;
}

QByteArray photo(QSize size, int seed = 0)
{
    QImage image = TestDir::pattern(size.width(), size.height());
    if (seed != 0)
        image.invertPixels();
    return JpegCodec::encode(image, 80);
}

// The files this process holds open under `folder`.
QStringList openFilesUnder(const QString &folder)
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(folder + QLatin1Char('/')))
            held << target;
    }
    return held;
}

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// Draws `picture` at its natural size with its corner at `-offset` into a control of 1024 x 768.
void drawAt(const TGraphic &picture, QPoint offset)
{
    QImage control(1024, 768, QImage::Format_RGB32);
    QPainter painter(&control);
    picture.draw(painter, QRectF(QPointF(-offset), QSizeF(picture.width(), picture.height())), false);
}

// Every picture at full size: the enlarged view's rule.
int fullSize(QSize)
{
    return 8;
}

} // namespace

class TestShownPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { PictureBudget::setShownBytes(0); }

    void claimBeyondTheMemory_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected to be shown") << true;
        QTest::newRow("loaded for a command") << false;
    }

    // A file of a few hundred bytes claiming 65500 x 65500 pixels: a selection refuses it at
    // once with the budget's text, reading its header only; a command's load still reads it (the
    // command refuses what it cannot write in bands, in its own words).
    void claimBeyondTheMemory()
    {
        QFETCH(bool, selected);
        const QSize claimed(65500, 65500);
        if (PictureBudget::fits(claimed, 3))
            QSKIP("this machine's memory budget holds even this picture");
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("claim.jpg"), claimingJpeg(claimed));
        QVERIFY(QFileInfo(path).size() < 1000);
        QString error;
        const auto outcome = MemoryLimit::run(qint64(64) << 20, [&] {
            TPicture picture;
            try {
                picture.loadFromFile(path, selected ? TGraphic::Pixels::Later : TGraphic::Pixels::Now);
            } catch (const EJPEG &refused) {
                error = refused.message();
            }
            return selected || (picture.width() == claimed.width() && picture.height() == claimed.height());
        });
        QCOMPARE(outcome, MemoryLimit::Passed);
        QCOMPARE(error, selected ? PictureBudget::tooLargeText(claimed) : QString());
        QCOMPARE(openFilesUnder(dir.path()), QStringList());
    }

    // Once drawn, the picture holds no descriptor of its file; a part that was not decoded opens
    // it again for its decode only.
    void drawnPictureLetsItsFileGo()
    {
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("photo.jpg"), photo(QSize(3000, 2000)));
        TPicture picture;
        picture.loadFromFile(path);
        const auto *jpeg = static_cast<const TJPEGImage *>(picture.graphic());
        drawAt(*jpeg, QPoint(0, 0));
        QCOMPARE(jpeg->decodeCount(), 1);
        QCOMPARE(openFilesUnder(dir.path()), QStringList());
        QVERIFY(!jpeg->file()->isOpen());
        drawAt(*jpeg, QPoint(1900, 1200));
        QCOMPARE(jpeg->decodeCount(), 2);
        QVERIFY(jpeg->decodedRegion().contains(QRect(1900, 1200, 1024, 768) & QRect(0, 0, 3000, 2000)));
        QVERIFY(jpeg->drawError().isEmpty());
        QCOMPARE(openFilesUnder(dir.path()), QStringList());
    }

    void fileThatIsNoLongerItsOwn_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replaced by another") << true;
        QTest::newRow("gone, as with its card") << false;
    }

    // Another file under the name meanwhile is not read as the picture's own, nor is a file that
    // has gone: its next part fails with the error box's text instead of showing a part of
    // another photo or grey.
    void fileThatIsNoLongerItsOwn()
    {
        QFETCH(bool, replaced);
        TestDir dir;
        const QString path = dir.makeFile(QStringLiteral("photo.jpg"), photo(QSize(3000, 2000)));
        TPicture picture;
        picture.loadFromFile(path);
        const auto *jpeg = static_cast<const TJPEGImage *>(picture.graphic());
        QSignalSpy failed(jpeg, &TJPEGImage::drawFailed);
        drawAt(*jpeg, QPoint(0, 0));
        QVERIFY(jpeg->drawError().isEmpty());
        if (replaced) {
            const QString other = dir.makeFile(QStringLiteral("other.jpg"), photo(QSize(3000, 2000), 1));
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path));
        }
        drawAt(*jpeg, QPoint(1900, 1200));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(jpeg->drawError(), QStringLiteral("Ne peut ouvrir le fichier %1").arg(path));
        // Nor are its bytes taken for the picture's, to be written elsewhere.
        const QString saved = dir.path(QStringLiteral("saved.jpg"));
        QVERIFY_THROWS_EXCEPTION(EFOpenError, picture.saveToFile(saved));
        QVERIFY(!QFile::exists(saved));
    }

    // What is read ahead at full size for the view takes no more than the account leaves, the
    // picture asked for first; a picture on screen that needs the room has the read-ahead let go.
    void readAheadStaysWithinTheShownBudget()
    {
        constexpr qint64 Budget = qint64(40) << 20;
        PictureBudget::setShownBytes(Budget);
        TestDir dir;
        QStringList paths;
        for (int i = 0; i < 5; ++i) // 12 MB each decoded
            paths << dir.makeFile(QStringLiteral("p%1.jpg").arg(i), photo(QSize(2000, 2000), i % 2));
        const qint64 before = PictureBudget::shownHeld();
        DecodePool decodes;
        auto readAhead = std::make_shared<PictureReadAhead>(decodes);
        readAhead->request(paths.first(), paths.mid(1), fullSize, PictureReadAhead::Current::DecodeFirst);
        readAhead->waitUntilIdle();
        QVERIFY(readAhead->holds(paths.first()));
        QVERIFY(readAhead->keptBytes() <= Budget);
        QVERIFY(PictureBudget::shownHeld() - before <= Budget);
        int held = 0;
        for (const QString &path : paths)
            held += readAhead->holds(path) ? 1 : 0;
        QCOMPARE(held, 3);

        // 22.5 MB drawn whole: the least wanted of what was read ahead goes.
        const QString large = dir.makeFile(QStringLiteral("large.jpg"), photo(QSize(3000, 2500)));
        TPicture shown;
        shown.loadFromFile(large);
        const auto *jpeg = static_cast<const TJPEGImage *>(shown.graphic());
        QCOMPARE(jpeg->imageAtScale(8).size(), QSize(3000, 2500));
        QVERIFY(PictureBudget::shownHeld() - before <= Budget);
        QVERIFY(readAhead->holds(paths.first()));
        QVERIFY(!readAhead->holds(paths.at(2)));
    }

    // The peak of a child that opens a large photo as the view does (the part that shows first,
    // the read-ahead of it and of its four neighbours, then a move), with 48 MB for pictures shown
    // and photos of 36 MB decoded: it stays within that and the rows of one decode.
    void viewAndItsReadAheadPeakWithinTheBudget()
    {
        if (!qEnvironmentVariableIsSet(PeakChild)) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(PeakChild), QStringLiteral("1"));
            child.setProcessEnvironment(environment);
            int exitCode = -1;
            const QString output = ChildRun::finish(child, QCoreApplication::applicationFilePath(),
                {QStringLiteral("viewAndItsReadAheadPeakWithinTheBudget")}, 120000, exitCode);
            QVERIFY2(ChildRun::everyCasePassed(output, exitCode), qPrintable(output));
            return;
        }
        constexpr qint64 Budget = qint64(48) << 20;
        PictureBudget::setShownBytes(Budget);
        TestDir dir;
        QStringList paths;
        for (int i = 0; i < 5; ++i)
            paths << dir.makeFile(QStringLiteral("p%1.jpg").arg(i), photo(QSize(4000, 3000), i % 2));
        DecodePool decodes;
        auto readAhead = std::make_shared<PictureReadAhead>(decodes);
        TPicture picture;
        picture.loadFromFile(paths.first());
        // The high-water mark starts again from what the process holds now, after the photos
        // were made.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
        clear.close();
        const long start = statusKb("VmHWM:");
        readAhead->request(paths.first(), paths.mid(1), fullSize, PictureReadAhead::Current::DecodeFirst);
        readAhead->supply(picture);
        drawAt(*picture.graphic(), QPoint(0, 0));
        readAhead->waitUntilIdle();
        drawAt(*picture.graphic(), QPoint(1, 1));
        const long growthKb = statusKb("VmHWM:") - start;
        const auto *jpeg = static_cast<const TJPEGImage *>(picture.graphic());
        QCOMPARE(jpeg->decodedRegion(), QRect(0, 0, 4000, 3000));
        QVERIFY2(growthKb * 1024 <= Budget + (qint64(16) << 20), qPrintable(QString::number(growthKb)));
    }
};

BRINDLEWICK_TEST_MAIN(TestShownPictures)
#include "tst_shownpictures.moc"
