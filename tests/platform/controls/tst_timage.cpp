// The picture control: stretch, centre, transparency and auto-size as drawn on screen,
// repaints while a GIF plays, and the mouse events handed to the program.

#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>

class TImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void transparency_data();
    void transparency();
    void autoSizeFree();
    void autoSizeInLayout();
    void repaintsWhileGifPlays();
    void jpegCutShortWhileShown();
    void gifCutShortWhilePlaying();
    void mouseEvents();
    void errorInHandlerStaysInside();

private:
    QString makeHalves(int width, int height);
    TestDir m_dir;
    QWidget *m_window = nullptr;
};

namespace {
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb backdrop = qRgb(0, 128, 0);
} // namespace

// Left half red, right half blue, bottom-left pixel therefore red.
QString TImageTest::makeHalves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, red);
    const QString path = m_dir.path(QStringLiteral("halves%1x%2.bmp").arg(width).arg(height));
    TBitmap(image).saveToFile(path);
    return path;
}

void TImageTest::init()
{
    m_window = new QWidget;
    m_window->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(backdrop));
    m_window->setPalette(palette);
}

void TImageTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TImageTest::placement_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QRect>("dest");
    QTest::newRow("stretched") << true << true << QRect(0, 0, 191, 193);
    QTest::newRow("stretched, not centred") << true << false << QRect(0, 0, 191, 193);
    QTest::newRow("centred") << false << true << QRect(45, 46, 100, 100);
    QTest::newRow("top-left") << false << false << QRect(0, 0, 100, 100);
}

void TImageTest::placement()
{
    QFETCH(bool, stretch);
    QFETCH(bool, center);
    QFETCH(QRect, dest);
    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 191, 193);
    image->setStretch(stretch);
    image->setCenter(center);
    image->picture().loadFromFile(makeHalves(100, 100));
    QCOMPARE(image->destRect(), dest);
    const QImage shown = m_window->grab(image->geometry()).toImage();
    QCOMPARE(shown.pixel(dest.left() + 2, dest.top() + 2), red);
    QCOMPARE(shown.pixel(dest.right() - 2, dest.bottom() - 2), blue);
    if (!stretch) {
        QCOMPARE(shown.pixel(190, 192), backdrop);
        QCOMPARE(shown.pixel(dest.right() + 1, dest.top()), backdrop);
    }
}

void TImageTest::transparency_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QRgb>("leftHalf");
    QTest::newRow("transparent: the frame shows") << true << backdrop;
    QTest::newRow("opaque") << false << red;
}

void TImageTest::transparency()
{
    QFETCH(bool, transparent);
    QFETCH(QRgb, leftHalf);
    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 40, 20);
    image->setStretch(true);
    image->setTransparent(transparent);
    image->picture().loadFromFile(makeHalves(40, 20));
    const QImage shown = m_window->grab(image->geometry()).toImage();
    QCOMPARE(shown.pixel(5, 10), leftHalf);
    QCOMPARE(shown.pixel(35, 10), blue);
}

void TImageTest::autoSizeFree()
{
    auto *image = new TImage(m_window);
    image->setGeometry(10, 10, 50, 50);
    image->setAutoSize(true);
    image->picture().loadFromFile(makeHalves(120, 70));
    QCOMPARE(image->size(), QSize(120, 70));
    QCOMPARE(image->pos(), QPoint(10, 10));
    image->setAutoSize(false);
    image->picture().loadFromFile(makeHalves(30, 30));
    QCOMPARE(image->size(), QSize(120, 70));
}

// Filling its frame through a layout, the control keeps the frame's size.
void TImageTest::autoSizeInLayout()
{
    auto *frame = new QFrame(m_window);
    frame->setGeometry(0, 0, 191, 193);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *image = new TImage;
    layout->addWidget(image);
    m_window->resize(400, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    image->setAutoSize(true);
    image->setStretch(true);
    image->picture().loadFromFile(makeHalves(640, 480));
    layout->activate();
    QCOMPARE(frame->size(), QSize(191, 193));
    QCOMPARE(image->size(), QSize(191, 193));
}

void TImageTest::repaintsWhileGifPlays()
{
    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 8, 8);
    image->setStretch(true);
    image->setTransparent(true);
    m_window->resize(20, 20);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    image->picture().loadFromFile(QStringLiteral(TESTPICTURES "/animated.gif"));
    QTRY_COMPARE(m_window->grab(image->geometry()).toImage().pixel(6, 4), blue);
    QTRY_COMPARE(m_window->grab(image->geometry()).toImage().pixel(6, 4), red);
    QCOMPARE(m_window->grab(image->geometry()).toImage().pixel(1, 4), backdrop);
}

namespace {

// A GIF of one pixel whose `frames` frames alternate red and blue every 10 ms, looping:
// its frames span many pages, and the movie reads them from the file as it plays.
QByteArray longAnimation(int frames)
{
    QByteArray gif("GIF89a");
    gif.append("\x01\x00\x01\x00\x80\x00\x00", 7); // 1 x 1, a table of two colours
    gif.append("\xff\x00\x00\x00\x00\xff", 6);
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        gif.append("\x21\xf9\x04\x00\x01\x00\x00\x00", 8); // 10 ms
        gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // Codes clear, colour 0 or 1, end of information in three bits each.
        gif.append(i % 2 ? "\x02\x02\x4c\x01\x00" : "\x02\x02\x44\x01\x00", 5);
    }
    gif.append('\x3b');
    return gif;
}

} // namespace

// Another program shortens the file of a JPEG on show; the next decode (a new size) finds
// the file cut short: the control shows what it can and the program goes on.
void TImageTest::jpegCutShortWhileShown()
{
    QImage noise(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    TJPEGImage made;
    made.assign(noise);
    const QString path = m_dir.path(QStringLiteral("cut.jpg"));
    made.saveToFile(path);
    QVERIFY(QFileInfo(path).size() > 256 * 1024);

    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 100, 75);
    image->setStretch(true);
    m_window->resize(120, 90);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    image->picture().loadFromFile(path);
    const auto *jpeg = qobject_cast<const TJPEGImage *>(image->picture().graphic());
    QVERIFY(jpeg);
    (void)m_window->grab();
    const int decodes = jpeg->decodeCount();
    QCOMPARE(jpeg->decodedScale(), 1);

    QVERIFY(QFile::resize(path, 10));
    // At its natural size the picture needs a new decode at full scale.
    image->setStretch(false);
    (void)m_window->grab();
    QVERIFY(jpeg->decodeCount() > decodes || !jpeg->drawError().isEmpty());
    // Stretched into a larger control: yet another scale.
    image->setStretch(true);
    image->setGeometry(0, 0, 400, 300);
    m_window->resize(420, 320);
    (void)m_window->grab();
    QVERIFY(!jpeg->drawError().isEmpty() || jpeg->decodedScale() > 1);
}

// The same for an animation whose later frames the movie has yet to read.
void TImageTest::gifCutShortWhilePlaying()
{
    const QString path = m_dir.makeFile(QStringLiteral("cut.gif"), longAnimation(4000));
    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 8, 8);
    image->setStretch(true);
    m_window->resize(20, 20);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    image->picture().loadFromFile(path);
    const auto *gif = qobject_cast<const TGIFImage *>(image->picture().graphic());
    QVERIFY(gif);
    QTRY_VERIFY(gif->currentFrame() > 3);

    const int cutAt = gif->currentFrame();
    QVERIFY(QFile::resize(path, 10));
    // The movie goes on reading where the file has ended: it stops, and the last frame it
    // had stays on show; it has read on once a few more frames have played.
    QTRY_VERIFY(gif->currentFrame() > cutAt + 2);
    image->setGeometry(0, 0, 16, 16);
    (void)m_window->grab();
    QVERIFY(!image->picture().empty());
    QCOMPARE(gif->currentImage().size(), QSize(1, 1));
}

void TImageTest::mouseEvents()
{
    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QStringList seen;
    connect(image, &TImage::mousePressed, this, [&](QMouseEvent *e) {
        seen << QStringLiteral("down %1,%2 %3")
                    .arg(e->position().x())
                    .arg(e->position().y())
                    .arg(int(e->button()));
    });
    connect(image, &TImage::mouseReleased, this,
        [&](QMouseEvent *e) { seen << QStringLiteral("up %1").arg(int(e->button())); });
    connect(image, &TImage::mouseMoved, this,
        [&](QMouseEvent *e) { seen << QStringLiteral("move %1").arg(e->position().x()); });
    connect(image, &TImage::doubleClicked, this, [&] { seen << QStringLiteral("double"); });
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(image, QPoint(30, 20));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseDClick(image, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(seen.contains(QStringLiteral("down 10,20 1")));
    QVERIFY(seen.contains(QStringLiteral("move 30")));
    QVERIFY(seen.contains(QStringLiteral("up 1")));
    QVERIFY(seen.contains(QStringLiteral("double")));
    QCOMPARE(image->Tag, 0);
}

void TImageTest::errorInHandlerStaysInside()
{
    auto *image = new TImage(m_window);
    image->setGeometry(0, 0, 100, 100);
    int calls = 0;
    // Connected as the window connects it: the guard keeps the failure from crossing Qt's event frame.
    connect(image, &TImage::mousePressed, this, [&](QMouseEvent *) {
        guarded([&] {
            ++calls;
            throw EAbort(QStringLiteral("silent"));
        });
    });
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(calls, 2);
}

BRINDLEWICK_TEST_MAIN(TImageTest)
#include "tst_timage.moc"
