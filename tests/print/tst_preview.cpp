// The print preview window: the scale text, the page and the picture on it, the
// trackbar, buttons and keys, the page setup, the print read back from the PDF
// printer, and the ways the window closes.

#include "platform/dialogs/PageSetupDlg.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/sysutils/Exceptions.h"
#include "print/PgSetup.h"
#include "tests/print/support/PrintFixture.h"
#include "tests/support/ExpectError.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PdfPages.h"
#include "tests/support/PhotoKinds.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSemaphore>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Confirms the print dialog as it proposes the printer.
ModalAnswerer *confirmPrintDialog()
{
    // The caller owns the returned answerer and the tests hold it in a unique_ptr. It has to exist
    // before PrintButtonClick is called, because the modal dialog holds that call until somebody
    // answers it.
    return new ModalAnswerer([](QWidget *modal) {
        QVERIFY(qobject_cast<QPrintDialog *>(modal));
        qobject_cast<QDialog *>(modal)->accept();
    });
}

// Whether `actual` lies within a pixel of `expected` on every side: the edges of a picture read back
// from the PDF may blend with the paper.
bool within1(const QRect &actual, const QRect &expected)
{
    // QRect's right() and bottom() are the last pixels inside the rectangle. Both sides here are
    // QRects, so the edges compare directly without a correction.
    return qAbs(actual.left() - expected.left()) <= 1 && qAbs(actual.top() - expected.top()) <= 1
        && qAbs(actual.right() - expected.right()) <= 1 && qAbs(actual.bottom() - expected.bottom()) <= 1;
}

// Where a picture of `picture`'s size lies when it fills `page` inside `margins` (millimetres),
// keeping its proportions, centred: in pixels of a rendering of `page` at `dpi`.
QRectF fittedOnPage(const QSize &picture, const QSize &page, const QMarginsF &margins, double dpi)
{
    // Millimetres become pixels through 25.4 mm to the inch: 10 mm at 100 dots per inch is 39.4
    // pixels.
    const QMarginsF dots = margins * (dpi / 25.4);
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(page)).marginsRemoved(dots);
    // The tighter direction decides. A 4000 x 3000 photo on a page of 827 x 1170 with 39.4 pixel
    // margins has 748.3 x 1091.3 to fill: the width allows 0.187 and the height 0.364, so 0.187 is
    // taken and the photo becomes 748.3 x 561.2.
    const double scale = qMin(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF size = QSizeF(picture) * scale;
    // Half of the room left over goes before the picture in each direction. In the same example
    // nothing is left across, and 530 pixels are left down the page, so the photo starts at 39.4,
    // 304.4.
    return QRectF(
        area.topLeft() + QPointF(area.width() - size.width(), area.height() - size.height()) / 2, size);
}

// Whether the ink of `actual` covers `expected` to within two pixels on every side.
bool within2(const QRect &actual, const QRectF &expected)
{
    // The right and bottom edges need one added to the QRect side: a QRect from 10 that is 40 wide
    // has right() 49, while the same QRectF has right() 50. Without it one of the two pixels of
    // tolerance would be used up by the notation.
    return qAbs(actual.left() - expected.left()) <= 2 && qAbs(actual.top() - expected.top()) <= 2
        && qAbs(actual.right() + 1 - expected.right()) <= 2
        && qAbs(actual.bottom() + 1 - expected.bottom()) <= 2;
}

// Sets the margins (millimetres) in the preview's page setup dialog and confirms it.
void setUpMargins(TPreviewForm &preview, const QMarginsF &margins)
{
    // The answerer is built before the button is clicked, since the click returns only when the
    // dialog has closed. The four fields are filled before OK, so the dialog takes them together.
    ModalAnswerer answer([&](QWidget *modal) {
        modal->findChild<QDoubleSpinBox *>(QStringLiteral("LeftMargin"))->setValue(margins.left());
        modal->findChild<QDoubleSpinBox *>(QStringLiteral("TopMargin"))->setValue(margins.top());
        modal->findChild<QDoubleSpinBox *>(QStringLiteral("RightMargin"))->setValue(margins.right());
        modal->findChild<QDoubleSpinBox *>(QStringLiteral("BottomMargin"))->setValue(margins.bottom());
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    preview.SpeedButton1->click();
    QCOMPARE(answer.answered(), 1);
}

} // namespace

// Each case builds its own PrintFixture, so the form, the printers and the folder start afresh.
// Unless a case chooses another paper, the page is 800 x 1000 pixels at 1200 dots per inch, and
// the preview draws it five times smaller, at 160 x 200. The usual course is to show a picture,
// set Scale, call PreparePreview, act on the controls, then print, wait for the job to end and
// measure the ink in the PDF. Both drawings put an unfitted picture at 10, 10, an offset that is
// not divided by five.
class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when one fails. It
    // undoes the French default locale of the separator case, which would otherwise turn the
    // points into commas in the labels of later cases.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The text keeps two significant digits and pads them to two decimals. Once the rounded value
    // reaches 100 it changes to an exponent. The second column differs only in the separator, so a
    // text without decimals, such as 1E2, is the same in both.
    void scaleText_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("comma");
        QTest::newRow("2") << 2.0 << "2.00"
                           << "2,00";
        QTest::newRow("1") << 1.0 << "1.00"
                           << "1,00";
        // This is 1.05 cubed, three presses of "+" from 1. Two significant digits make it 1.2,
        // padded to 1.20; rounding to two decimals would have given 1.16.
        QTest::newRow("1.157625") << 1.157625 << "1.20"
                                  << "1,20";
        QTest::newRow("0.962") << 0.962 << "0.96"
                               << "0,96";
        // Rounding can add a digit before the separator: 9.96 at two significant digits is 10,
        // shown as 10.00.
        QTest::newRow("9.96") << 9.96 << "10.00"
                              << "10,00";
        QTest::newRow("21") << 21.0 << "21.00"
                            << "21,00";
        // This row and the next lie on either side of the change of notation. The rounded value
        // decides, not the value itself: 99.4 rounds to 99 and stays plain, while 99.5 rounds to
        // 100 and becomes 1E2 although it is below 100.
        QTest::newRow("99.4") << 99.4 << "99.00"
                              << "99,00";
        QTest::newRow("99.5") << 99.5 << "1E2"
                              << "1E2";
        QTest::newRow("102.97") << 102.97 << "1E2"
                                << "1E2";
        // 1.07 rounds to 1.1 before the exponent is added. When the second digit is zero, as for
        // 102.97, it is dropped with its separator.
        QTest::newRow("107") << 107.0 << "1.1E2"
                             << "1,1E2";
        QTest::newRow("1234") << 1234.0 << "1.2E3"
                              << "1,2E3";
        // Zero is the scale of a form whose Scale nobody has set yet, so it needs a text as well.
        QTest::newRow("0") << 0.0 << "0.00"
                           << "0,00";
    }

    void scaleText()
    {
        QFETCH(double, scale);
        QFETCH(QString, point);
        QFETCH(QString, comma);
        QCOMPARE(TPreviewForm::scaleText(scale, QLatin1Char('.')), point);
        QCOMPARE(TPreviewForm::scaleText(scale, QLatin1Char(',')), comma);
    }

    void showScaleUsesTheUsersSeparator()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        preview.Scale = 0.962;
        preview.ShowScale();
        QCOMPARE(preview.Label1->text(), QStringLiteral("0.96"));
        // The form already exists when the default locale changes. The second ShowScale must pick
        // up the comma, so the separator has to be read at each call and not kept from
        // construction.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        preview.ShowScale();
        QCOMPARE(preview.Label1->text(), QStringLiteral("0,96"));
        // With an exponent the separator still follows the locale; the E and the digits do not
        // change.
        preview.Scale = 107;
        preview.ShowScale();
        QCOMPARE(preview.Label1->text(), QStringLiteral("1,1E2"));
    }

    void layout()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        QVERIFY(!preview.isVisible());
        // Scale starts at zero although the trackbar already stands at its lowest value, 1. The
        // cases that draw a page therefore set Scale before they call PreparePreview.
        QCOMPARE(preview.Scale, 0.0);
        QVERIFY(preview.windowTitle().contains(QStringLiteral("1.02")));
        QVERIFY(preview.windowTitle().contains(QStringLiteral("Print Preview")));
        QCOMPARE(preview.Panel1->height(), 41);
        QCOMPARE(preview.TrackBar1->geometry(), QRect(8, 6, 150, 33));
        QCOMPARE(preview.TrackBar1->minimum(), 1);
        QCOMPARE(preview.TrackBar1->maximum(), 20);
        // The range of 1 to 20 and the page step of 2 are relied on further down: "+" goes past 20
        // while the trackbar stays at its end, and Page Up from 1 lands on 3.
        QCOMPARE(preview.TrackBar1->value(), 1);
        QCOMPARE(preview.TrackBar1->pageStep(), 2);
        QCOMPARE(preview.ScaleMinusButton->geometry(), QRect(168, 8, 25, 25));
        QCOMPARE(preview.ScaleMinusButton->text(), QStringLiteral("-"));
        QCOMPARE(preview.ScalePlusButton->geometry(), QRect(200, 8, 25, 25));
        QCOMPARE(preview.ScalePlusButton->text(), QStringLiteral("+"));
        QCOMPARE(preview.Label1->geometry(), QRect(240, 8, 67, 24));
        QCOMPARE(preview.Label1->font().pixelSize(), 21);
        QVERIFY(preview.Label1->font().bold());
        QCOMPARE(preview.PrintButton->geometry(), QRect(328, 8, 25, 25));
        QVERIFY(!preview.PrintButton->icon().isNull());
        QCOMPARE(preview.SpeedButton1->geometry(), QRect(360, 8, 25, 25));
        QCOMPARE(preview.Label2->text(), QStringLiteral("Default printer : "));
        QCOMPARE(preview.Label2->pos(), QPoint(392, 16));
        QCOMPARE(preview.Label3->pos(), QPoint(488, 16));
        QCOMPARE(preview.Label3->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(preview.Image1->pos(), QPoint(20, 20));
        QCOMPARE(preview.PageSetupDialog1->Measurements, pmMillimeters);
        // The record is built from the dialog's current properties, so this value also depends on
        // the measurement unit checked just above.
        QCOMPARE(preview.PageSetupDialog1->buildRecord().Flags, 0x80Au);
    }

    void pageAndPicture_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("onPage");
        QTest::addColumn<QRect>("onPaper");
        // At scale 1 a picture pixel is one printer pixel, so 200 x 100 covers 200 x 100 on paper
        // and, divided by five, 40 x 20 on the page. At scale 3 these become 600 x 300 and 120 x
        // 60. The corner stays at 10, 10 in both.
        QTest::newRow("pane 1, scale 1") << 1 << 1.0 << QRect(10, 10, 40, 20) << QRect(10, 10, 200, 100);
        QTest::newRow("pane 1, scale 3") << 1 << 3.0 << QRect(10, 10, 120, 60) << QRect(10, 10, 600, 300);
        // The expected rectangles repeat those of pane 1: the pane decides which picture is taken,
        // not where it is drawn.
        QTest::newRow("pane 2, scale 3") << 2 << 3.0 << QRect(10, 10, 120, 60) << QRect(10, 10, 600, 300);
    }

    void pageAndPicture()
    {
        QFETCH(int, pane);
        QFETCH(double, scale);
        QFETCH(QRect, onPage);
        QFETCH(QRect, onPaper);
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(pane, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = scale;
        preview.PreparePreview();
        // 800 x 1000 printer pixels divided by five. The widget must have the size of its image,
        // or the page would be stretched or cut on the screen.
        QCOMPARE(preview.Image1->image().size(), QSize(160, 200));
        QCOMPARE(preview.Image1->size(), QSize(160, 200));
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), onPage);

        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        // PrintButtonClick returns while the print still runs as a job. The PDF can be read only
        // once that job has ended.
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(answer->answered(), 1);
        // Rendering at the printer's own 1200 dots per inch makes one image pixel one printer
        // pixel, so the ink box compares directly with the expected rectangle.
        const QImage page = PdfPages::render(fixture.pdf, 1200);
        QCOMPARE(page.size(), QSize(800, 1000));
        QVERIFY(within1(PdfPages::inkBox(page), onPaper));
        // The picture reaches the printer at its printed size.
        QCOMPARE(PdfPages::imageSizes(fixture.pdf), QList<QSize> {onPaper.size()});
        QCOMPARE(preview.Label3->text(), Printers::pdfPrinterName());
    }

    // A HEIC whose pixels the read-ahead has not made yet (still at work): the preview's page and
    // the printed one are made off the window's thread, which never decodes it.
    void pendingHeicDecodedOffTheWindowsThread()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        const QString png
            = fixture.drives.dir.makeImage(QStringLiteral("wide.png"), PrintFixture::solid(200, 100));
        const QString heic = fixture.drives.dir.path(QStringLiteral("wide.heic"));
        QVERIFY(PhotoKinds::heifEncode(png, heic));
        // The watcher captures nothing, so the list and its mutex are static to be within its
        // reach. The mutex is needed because the watcher runs in whichever thread decodes.
        static QMutex mutex;
        static QList<QThread *> decoders;
        decoders.clear();
        DecodedPictures::setDecodeWatcher([] {
            const QMutexLocker lock(&mutex);
            decoders << QThread::currentThread();
        });
        // The guard takes the watcher away on each way out, including the early return of a failed
        // check, so decodes in later cases are not recorded here.
        const auto cleanUp = qScopeGuard([] { DecodedPictures::setDecodeWatcher(nullptr); });
        TImage &image = *fixture.form->Image1;
        image.picture().loadFromFile(heic, TGraphic::Pixels::Later);
        auto *pending = qobject_cast<TDecodedImage *>(image.picture().graphic());
        QVERIFY(pending && pending->pending());
        // The source answers "later" whenever it is asked, which keeps the read-ahead at work for
        // the whole case. The page and the print can then get their pixels only by decoding the
        // file themselves.
        pending->setPixelSource([] {
            return TDecodedImage::Offer {TDecodedImage::Offer::State::Later, {}, {}};
        });
        // The tags choose the first pane. They are set by hand because the picture was loaded
        // directly, with its pixels put off, and not through showPicture.
        fixture.form->Image1->Tag = 1;
        fixture.form->Image2->Tag = 0;
        preview.Scale = 1;
        preview.PreparePreview();
        // The page is drawn in another thread and arrives after PreparePreview has returned, so
        // the check is repeated while events are handled.
        QTRY_COMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(10, 10, 40, 20));
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        QVERIFY(within1(PdfPages::inkBox(PdfPages::render(fixture.pdf, 1200)), QRect(10, 10, 200, 100)));
        // Neither the page nor the print has put its pixels into the picture of the window, which
        // still waits for its own.
        QVERIFY(pending->pending());
        const QMutexLocker lock(&mutex);
        // There is one decode for the preview's page and one for the print, and the window's
        // thread made neither. The lock is released before the guard above removes the watcher,
        // since locals are destroyed in reverse order.
        QCOMPARE(decoders.size(), 2);
        QVERIFY(!decoders.contains(qApp->thread()));
    }

    void pictureLargerThanThePageIsClipped()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("long.bmp"), PrintFixture::solid(5000, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        // The picture would be 1000 pixels wide on a page of 160, so the ink ends at the last
        // column, 159. Its height still fits: 100 / 5 = 20 rows, from 10 to 29.
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(QPoint(10, 10), QPoint(159, 29)));
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        // On paper the same cut falls at the last of the 800 columns, and the 100 rows run from 10
        // to 109.
        QVERIFY(within1(
            PdfPages::inkBox(PdfPages::render(fixture.pdf, 1200)), QRect(QPoint(10, 10), QPoint(799, 109))));
    }

    void iconKeepsItsStandardSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("3") << 3.0;
        QTest::newRow("0.5") << 0.5;
    }

    void iconKeepsItsStandardSize()
    {
        QFETCH(double, scale);
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        // The icon is made at 64 x 64 so that neither its own size nor the scale can be mistaken
        // for the standard size.
        fixture.showPicture(1, QStringLiteral("one.ico"), PrintFixture::solid(64, 64));
        QVERIFY(qobject_cast<TIcon *>(fixture.form->Image1->picture().graphic()));
        preview.Scale = scale;
        preview.PreparePreview();
        // One rectangle serves for the page and the paper: an icon is not scaled, and it is not
        // made five times smaller on the preview either.
        const QRect standard(10, 10, TIcon::StandardSize, TIcon::StandardSize);
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), standard);
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        // The icon's edges may blend with the paper by a pixel at 1200 dots per inch.
        const QRect printed = PdfPages::inkBox(PdfPages::render(fixture.pdf, 1200));
        // The corner is compared exactly and only the size is given a pixel of tolerance, so
        // blending is accepted at the right and bottom edges alone.
        QCOMPARE(printed.topLeft(), standard.topLeft());
        QVERIFY(
            qAbs(printed.width() - standard.width()) <= 1 && qAbs(printed.height() - standard.height()) <= 1);
    }

    // "-" divides the scale by 1.05 for as long as the scale is above 1. The last step taken may
    // therefore end a little below 1, where both the button and the key stop having an effect.
    void minusFromTwoStopsJustBelowOne()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        // At 1, "-" changes nothing.
        preview.ScaleMinusButton->click();
        QCOMPARE(preview.Scale, 1.0);
        QCOMPARE(preview.Label1->text(), QStringLiteral("1.00"));

        preview.TrackBar1->setValue(2); // as the user's move
        QCOMPARE(preview.Scale, 2.0);
        QCOMPARE(preview.Label1->text(), QStringLiteral("2.00"));
        // After 14 clicks the scale is 2 / 1.980 = 1.01, still above 1, so the fifteenth click is
        // carried out as well and gives 2 / 2.079 = 0.962.
        for (int i = 0; i < 15; ++i)
            preview.ScaleMinusButton->click();
        QVERIFY(qAbs(preview.Scale - 0.962) < 0.0005);
        QCOMPARE(preview.Label1->text(), QStringLiteral("0.96"));
        // 0.962 lies below the trackbar's range, so the trackbar rests at its lowest value while
        // Scale keeps the exact number. Moving the trackbar must not write 1 back into Scale.
        QCOMPARE(preview.TrackBar1->value(), 1);
        const double reached = preview.Scale;
        // The button and the key are both tried below 1. Neither may change the scale, not even by
        // one more step to 0.916.
        preview.ScaleMinusButton->click();
        QTest::keyClick(&preview, '-');
        QCOMPARE(preview.Scale, reached);
        // The page follows: 200 x 0.962 = 192 printer pixels, 38 page pixels.
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(10, 10, 38, 19));
    }

    void plusBeyondTheTrackBar()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        preview.TrackBar1->setValue(20);
        QCOMPARE(preview.Scale, 20.0);
        // "+" multiplies by 1.05 and has no upper limit at the trackbar's end: 20 becomes 21, then
        // 22.05, while the trackbar stays at 20. The label rounds 22.05 to two significant digits
        // and shows 22.00.
        preview.ScalePlusButton->click();
        QCOMPARE(preview.Scale, 21.0);
        QCOMPARE(preview.TrackBar1->value(), 20);
        QCOMPARE(preview.Label1->text(), QStringLiteral("21.00"));
        QTest::keyClick(&preview, '+');
        QCOMPARE(preview.Scale, 22.05);
        QCOMPARE(preview.TrackBar1->value(), 20);
        QCOMPARE(preview.Label1->text(), QStringLiteral("22.00"));
        // Far beyond any page the page is simply covered.
        for (int i = 0; i < 2000; ++i)
            preview.ScalePlusButtonClick();
        // By now the scale is about 5 x 10 to the 43, so the picture's size in pixels is far
        // outside the range of an int. The drawing still has to end at the page's last column,
        // 159, and last row, 199.
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(QPoint(10, 10), QPoint(159, 199)));
    }

    void plusAndMinusMoveTheTrackBar()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        preview.TrackBar1->setValue(4);
        preview.ScalePlusButton->click();
        // QCOMPARE compares doubles with a small relative tolerance, so the rounding error of 4 x
        // 1.05 does not matter here.
        QCOMPARE(preview.Scale, 4.2);
        QCOMPARE(preview.TrackBar1->value(), 4);
        // Five steps in all give 4 x 1.05 to the fifth = 5.105, which moves the trackbar from 4 to
        // 5. The label must still read 5.10: had the trackbar's move set the scale, it would have
        // fallen to 5.00.
        for (int i = 0; i < 4; ++i)
            preview.ScalePlusButton->click();
        QCOMPARE(preview.TrackBar1->value(), 5); // 5.105...
        QCOMPARE(preview.Label1->text(), QStringLiteral("5.10"));
    }

    void digitKeys_data()
    {
        QTest::addColumn<bool>("inTrackBar");
        QTest::newRow("window") << false;
        QTest::newRow("trackbar") << true;
    }

    void digitKeys()
    {
        QFETCH(bool, inTrackBar);
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        // The cast gives both branches of the conditional one type. The second row sends the keys
        // to the trackbar, which gets them first when it has the focus and has to let the digits
        // reach the window.
        QWidget *target = inTrackBar ? static_cast<QWidget *>(preview.TrackBar1) : &preview;
        QTest::keyClick(target, '7');
        QCOMPARE(preview.Scale, 7.0);
        QCOMPARE(preview.TrackBar1->value(), 7);
        QCOMPARE(preview.Label1->text(), QStringLiteral("7.00"));
        // 1400 x 700 printer pixels: 280 x 140 on the page, clipped at its right edge.
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(10, 10, 150, 140));
        // Zero is no scale and a letter without a meaning is ignored: the scale, the trackbar and
        // the label all keep their 7.
        QTest::keyClick(target, '0');
        QTest::keyClick(target, 'a');
        QCOMPARE(preview.Scale, 7.0);
        QCOMPARE(preview.TrackBar1->value(), 7);
        QCOMPARE(preview.Label1->text(), QStringLiteral("7.00"));
        // The trackbar's own keys move it and the scale with it.
        QTest::keyClick(preview.TrackBar1, Qt::Key_Home);
        // Home goes to the trackbar's minimum, 1.
        QCOMPARE(preview.Scale, 1.0);
        // One page step is 2, so Page Up goes from 1 to 3, and the scale follows as it does when
        // the trackbar is dragged.
        QTest::keyClick(preview.TrackBar1, Qt::Key_PageUp);
        QCOMPARE(preview.TrackBar1->value(), 3);
        QCOMPARE(preview.Scale, 3.0);
        QCOMPARE(preview.Label1->text(), QStringLiteral("3.00"));
    }

    // "F" (or "f") takes the scale at which the photo fills the printable area inside the page setup's
    // margins, keeping its proportions: the preview shows it there, centred, the label and the
    // trackbar show the scale, and the print fills the paper the same way. Margins set after the
    // key are filled as well.
    void fitToPage_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<bool>("setUpAfterTheKey");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("trackBar");
        // A4 is 210 mm wide, which leaves 190 mm or about 8976 printer pixels; divided by 4000
        // this is 2.24. The height would allow far more, so the width decides. The label rounds to
        // 2.20 and the trackbar takes the whole part, 2.
        QTest::newRow("F, the first margins of 10 mm")
            << 'F' << QSize(4000, 3000) << QMarginsF(10, 10, 10, 10) << false << "2.20" << 2;
        // Four different margins show that each one counts on its own side. The width leaves 210 -
        // 30 - 10 = 170 mm, about 8031 pixels, for a scale of 2.008; the height would allow about
        // 3.65.
        QTest::newRow("f, margins set before")
            << 'f' << QSize(4000, 3000) << QMarginsF(30, 20, 10, 45) << false << "2.00" << 2;
        // Here the height decides: 297 - 30 - 10 = 257 mm is about 12142 pixels, or 3.04 for 4000
        // rows, while the width would allow 4.25.
        QTest::newRow("F, a tall photo, margins set after")
            << 'F' << QSize(2000, 4000) << QMarginsF(15, 30, 15, 10) << true << "3.00" << 3;
    }

    void fitToPage()
    {
        QFETCH(char, key);
        QFETCH(QSize, photo);
        QFETCH(QMarginsF, margins);
        QFETCH(bool, setUpAfterTheKey);
        QFETCH(QString, label);
        QFETCH(int, trackBar);
        PrintFixture fixture;
        // The paper is chosen before PreparePreview, because a preview already open keeps the page
        // it was prepared with.
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(
            1, QStringLiteral("photo.jpg"), PrintFixture::solid(photo.width(), photo.height()));
        preview.Scale = 1;
        preview.PreparePreview();
        // The first row uses the margins the dialog starts with, so the page setup is not opened
        // for it. That row shows that "F" works before anyone has confirmed a page setup.
        const bool setUp = margins != QMarginsF(10, 10, 10, 10);
        if (setUp && !setUpAfterTheKey)
            setUpMargins(preview, margins);
        QTest::keyClick(&preview, key);
        // With the fit already on, confirming new margins must compute the scale again without a
        // second key press.
        if (setUp && setUpAfterTheKey)
            setUpMargins(preview, margins);

        QCOMPARE(preview.Label1->text(), label);
        QCOMPARE(preview.TrackBar1->value(), trackBar);
        // The page stands for the printable area at 1200 / 5 dots per inch.
        const QSize page = preview.Image1->image().size();
        // A4 is 595 x 842 points. At 240 dots per inch that is 1983.3 x 2806.7, cut to whole
        // pixels.
        QCOMPARE(page, QSize(1983, 2806));
        const QRectF onPage = fittedOnPage(photo, page, margins, 240);
        // The page is redrawn in another thread after the key, so the ink is measured again until
        // it fits or the time runs out. The message gives the size and the corner found.
        QTRY_VERIFY2(within2(PdfPages::inkBox(preview.Image1->image()), onPage),
            qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                           .arg(PdfPages::inkBox(preview.Image1->image()).width())
                           .arg(PdfPages::inkBox(preview.Image1->image()).height())
                           .arg(PdfPages::inkBox(preview.Image1->image()).left())
                           .arg(PdfPages::inkBox(preview.Image1->image()).top())));

        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(answer->answered(), 1);
        // 100 dots per inch is enough for two pixels of tolerance; A4 at 1200 would be about 139
        // million pixels.
        const QImage paper = PdfPages::render(fixture.pdf, 100);
        QCOMPARE(paper.size(), QSize(827, 1170));
        QVERIFY(within2(PdfPages::inkBox(paper), fittedOnPage(photo, paper.size(), margins, 100)));
        // The paper did not change in the print dialog, so printing computes the same scale again
        // and the label stays as it was.
        QCOMPARE(preview.Label1->text(), label);
    }

    // The print dialog turns the paper after "F": the print fills the paper it goes to, and the label
    // shows the scale it printed at; the open preview keeps its page, as for every change of paper.
    void fitFollowsThePaperOfThePrint()
    {
        PrintFixture fixture;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        TPreviewForm &preview = *fixture.preview;
        const QSize photo(4000, 3000);
        fixture.showPicture(
            1, QStringLiteral("photo.jpg"), PrintFixture::solid(photo.width(), photo.height()));
        preview.Scale = 1;
        preview.PreparePreview();
        QTest::keyClick(&preview, 'F');
        QCOMPARE(preview.Label1->text(), QStringLiteral("2.20"));
        // Two dialogs come to the same handler. The counter tells them apart: first the print
        // dialog, then its properties.
        int step = 0;
        ModalAnswerer answer(
            [&](QWidget *modal) {
                if (step++ == 0) {
                    auto *properties = modal->findChild<QPushButton *>(QStringLiteral("properties"));
                    QVERIFY(properties && properties->isEnabled());
                    QPushButton *ok = modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                    // The click on the properties opens a second modal dialog and returns only
                    // when that is closed. Putting it off lets this handler return first, so the
                    // answerer is free for the second dialog. OK follows in the same call, after
                    // the properties have been confirmed.
                    QTimer::singleShot(0, modal, [properties, ok] {
                        properties->click();
                        ok->click();
                    });
                    return;
                }
                modal->findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
                // The dialog is accepted once the handler has returned, so it is not closed from
                // inside its own answer.
                QTimer::singleShot(0, modal, [modal] { qobject_cast<QDialog *>(modal)->accept(); });
            },
            2);
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(answer.answered(), 2);
        const QImage paper = PdfPages::render(fixture.pdf, 100);
        QCOMPARE(paper.size(), QSize(1170, 827));
        QVERIFY(within2(
            PdfPages::inkBox(paper), fittedOnPage(photo, paper.size(), QMarginsF(10, 10, 10, 10), 100)));
        // On its side the sheet is 595 points high, about 9917 pixels. Less 20 mm this leaves
        // about 8972 for 3000 rows, a scale of 2.99, while the width would allow 3.27. The label
        // rounds 2.99 to 3.00, and the trackbar takes the whole part, 2.
        QCOMPARE(preview.Label1->text(), QStringLiteral("3.00"));
        QCOMPARE(preview.TrackBar1->value(), 2);
        QCOMPARE(preview.Image1->image().size(), QSize(1983, 2806));
    }

    // The fit lasts until another scale is chosen: a print at that scale lies at the printable area's
    // corner, as at every scale but the fitted one.
    void anotherScaleAfterTheFitPrintsAtTheCorner_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<double>("scale");
        // The step starts from the fitted scale itself: 3.4 x 1.05 = 3.57, and not from the
        // trackbar's 3.
        QTest::newRow("+") << '+' << 3.4 * 1.05;
        QTest::newRow("3") << '3' << 3.0;
    }

    void anotherScaleAfterTheFitPrintsAtTheCorner()
    {
        QFETCH(char, key);
        QFETCH(double, scale);
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        // Margins of 1.27 mm (60 printer pixels) on the 800 x 1000 page leave 680 x 880, which a
        // 200 x 100 picture fills at 3.4.
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        // The margins are in hundredths of a millimetre, so 127 is 1.27 mm.
        preview.PageSetupDialog1->Margins = {127, 127, 127, 127};
        preview.Scale = 1;
        preview.PreparePreview();
        QTest::keyClick(&preview, 'F');
        // The width allows 680 / 200 = 3.4 and the height 880 / 100 = 8.8; the smaller one is
        // taken.
        QCOMPARE(preview.Scale, 3.4);
        QCOMPARE(preview.Label1->text(), QStringLiteral("3.40"));
        QTest::keyClick(&preview, key);
        QCOMPARE(preview.Scale, scale);
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        // The corner is 10, 10 again, where the fitted picture would start at the margin of 60. At
        // 3.57 the size is 714 x 357; a product just under a whole number loses a pixel to int(),
        // which within1 allows.
        const QRect onPaper(10, 10, int(200 * preview.Scale), int(100 * preview.Scale));
        QVERIFY(within1(PdfPages::inkBox(PdfPages::render(fixture.pdf, 1200)), onPaper));
    }

    // Margins that leave no room on the page, or a job running (which may be a print, using the
    // printer service): the error box, and the scale and the page stay as they were.
    void fitRefused_data()
    {
        QTest::addColumn<bool>("jobRunning");
        QTest::addColumn<QString>("box");
        // 10 mm on each side of a page 17 mm wide.
        QTest::newRow("no room") << false
                                 << "Les marges de la mise en page ne laissent aucune place pour l'image.";
        QTest::newRow("another job") << true << "Une autre opération est en cours";
    }

    void fitRefused()
    {
        QFETCH(bool, jobRunning);
        QFETCH(QString, box);
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        // Margins of 1 mm leave room on the page, so in this row the running job is the only
        // reason to refuse. The other row keeps the first margins of 10 mm, which need 20 mm on a
        // page about 17 mm wide.
        if (jobRunning)
            preview.PageSetupDialog1->Margins = {100, 100, 100, 100};
        preview.Scale = 1;
        preview.PreparePreview();
        QSemaphore release;
        // The job waits on the semaphore, which keeps it running until the key has been handled.
        // It starts after PreparePreview, so the first page is drawn without another job in the
        // way.
        if (jobRunning)
            fixture.form->jobs().start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
        std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressButton(QStringLiteral("OK")));
        // The error box is modal and holds this call until the answerer has pressed OK.
        QTest::keyClick(&preview, 'F');
        // When no job was started, the release just leaves an unused permit in the semaphore, so
        // both rows can share the line.
        release.release();
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(answer->seenTexts().size(), 1);
        QVERIFY2(answer->seenTexts().first().startsWith(box), qPrintable(answer->seenTexts().first()));
        QCOMPARE(preview.Scale, 1.0);
        QCOMPARE(preview.Label1->text(), QStringLiteral("1.00"));
        // The page still shows the picture at scale 1: 200 x 100 divided by five, at the unfitted
        // corner.
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect(10, 10, 40, 20));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Escape in the trackbar") << "Escape in the trackbar";
        QTest::newRow("close button") << "close button";
        QTest::newRow("free area") << "free area";
    }

    void closing()
    {
        QFETCH(QString, how);
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        bool clickOnPageKeptItOpen = false;
        bool otherButtonsKeptItOpen = false;
        // The handler runs inside exec(), while the preview is open. What it finds is kept in the
        // two flags above and checked after exec() has returned.
        ModalAnswerer answer([&](QWidget *modal) {
            QCOMPARE(modal, &preview);
            // The user sets a scale before closing.
            QTest::keyClick(modal, '3');
            if (how == QLatin1String("Escape")) {
                QTest::keyClick(modal, Qt::Key_Escape);
            } else if (how == QLatin1String("Escape in the trackbar")) {
                QTest::keyClick(preview.TrackBar1, Qt::Key_Escape);
            } else if (how == QLatin1String("close button")) {
                modal->close();
            } else {
                // The point lies on the white page, outside the picture that starts at 10, 10. A
                // click there belongs to the page and must not close the window.
                QTest::mouseClick(preview.Image1, Qt::LeftButton, {}, QPoint(5, 5));
                clickOnPageKeptItOpen = preview.isVisible();
                // The page takes 160 x 200 from 20, 20, so a point five pixels inside the lower
                // right corner of the view lies beyond it, on the free area.
                const QPoint free(preview.ScrollBox1->viewport()->width() - 5,
                    preview.ScrollBox1->viewport()->height() - 5);
                // Right, middle and back are tried before left, because the left click closes the
                // window and would end the comparison.
                for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton, Qt::BackButton})
                    QTest::mouseClick(preview.ScrollBox1->viewport(), other, {}, free);
                otherButtonsKeptItOpen = preview.isVisible();
                QTest::mouseClick(preview.ScrollBox1->viewport(), Qt::LeftButton, {}, free);
            }
        });
        preview.exec();
        QVERIFY(!preview.isVisible());
        QCOMPARE(answer.answered(), 1);
        if (how == QLatin1String("free area")) {
            QVERIFY(clickOnPageKeptItOpen);
            QVERIFY(otherButtonsKeptItOpen);
        }
        // The scale and the trackbar stay as the user left them.
        QCOMPARE(preview.Scale, 3.0);
        QCOMPARE(preview.TrackBar1->value(), 3);
    }

    // What the user confirms in the print dialog reaches the print: the paper and the orientation
    // chosen under its properties, and the copies, each a page of the PDF file.
    void printDialogChoicesReachThePrint()
    {
        PrintFixture fixture;
        // The printer starts with A5 upright, so A4 on its side at the end can come only from what
        // is chosen in the dialogs.
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A5), QPageLayout::Portrait}});
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        int step = 0;
        ModalAnswerer answer(
            [&](QWidget *modal) {
                if (step++ == 0) {
                    QVERIFY(qobject_cast<QPrintDialog *>(modal));
                    auto *copies = modal->findChild<QSpinBox *>(QStringLiteral("copies"));
                    QVERIFY(copies);
                    // The copies are set before the properties are opened and must survive the
                    // second dialog.
                    copies->setValue(2);
                    auto *properties = modal->findChild<QPushButton *>(QStringLiteral("properties"));
                    QVERIFY(properties && properties->isEnabled());
                    QPushButton *ok = modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                    // The properties open a dialog of their own, answered next; then the print is confirmed.
                    QTimer::singleShot(0, modal, [properties, ok] {
                        properties->click();
                        ok->click();
                    });
                    return;
                }
                auto *paper = modal->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
                QVERIFY(paper);
                // The entry is searched by the start of its text, so anything the list adds after
                // the paper's name does not matter. findText gives -1 when nothing matches.
                const int a4 = paper->findText(QPageSize(QPageSize::A4).name(), Qt::MatchStartsWith);
                QVERIFY(a4 >= 0);
                paper->setCurrentIndex(a4);
                modal->findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
                QTimer::singleShot(0, modal, [modal] { qobject_cast<QDialog *>(modal)->accept(); });
            },
            2);
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(answer.answered(), 2);
        QCOMPARE(PdfPages::pageCount(fixture.pdf), 2);
        // A4 lying on its side, at one pixel per point.
        QCOMPARE(PdfPages::render(fixture.pdf, 72).size(), QSize(842, 595));
        // Both copies must hold the whole picture. Just the corner of 400 x 300 pixels is
        // rendered, as a full A4 page at 1200 dots per inch would be about 139 million pixels for
        // each copy.
        for (int page = 1; page <= 2; ++page)
            QVERIFY(
                within1(PdfPages::inkBox(PdfPages::render(fixture.pdf, 1200, QRect(0, 0, 400, 300), page)),
                    QRect(10, 10, 200, 100)));
        // The paper and the orientation stay with the printer after the print, so the next page
        // prepared will use them.
        QVERIFY(fixture.printers.settings().pageSize.isEquivalentTo(QPageSize(QPageSize::A4)));
        QCOMPARE(fixture.printers.settings().orientation, QPageLayout::Landscape);
        // The copies were for that print.
        QCOMPARE(fixture.printers.settings().copies, 1);
    }

    // The PDF printer proposes a free name beside an earlier file; a file the user picks in the print
    // dialog is replaced once the dialog asked, and only by that print.
    void aFileChosenInThePrintDialogIsReplacedOnceConfirmed()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        // This file takes the name the PDF printer would have used, so the dialog has to propose
        // the next one, printed-2.pdf.
        fixture.drives.dir.makeFile(QStringLiteral("printed.pdf"), "earlier");
        const QString chosen = fixture.drives.dir.makeFile(QStringLiteral("chosen.pdf"), "chosen before");
        QString proposed;
        QStringList questions;
        ModalAnswerer answer(
            [&](QWidget *modal) {
                // The print dialog arrives first and the question about replacing the file second,
                // so the handler goes by the type of the dialog.
                if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    questions << box->text();
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
                auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
                QVERIFY(file);
                proposed = file->text();
                file->setText(chosen);
                QPushButton *ok = modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                // Pressing OK opens the question while the click is still running. It is put off
                // so the handler has returned by the time the question needs an answer.
                QTimer::singleShot(0, ok, &QPushButton::click);
            },
            2);
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(proposed, fixture.drives.dir.path(QStringLiteral("printed-2.pdf")));
        // The user is asked exactly once. The checks that follow show that the chosen file was
        // replaced by a real PDF and that the earlier file still has its bytes.
        QCOMPARE(questions.size(), 1);
        QCOMPARE(fixture.printers.lastPdfFile(), chosen);
        QCOMPARE(PdfPages::pageCount(chosen), 1);
        QFile earlier(fixture.pdf);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // A later print without the dialog takes a free name beside the chosen file.
        QCOMPARE(fixture.printers.nextPdfFile(), fixture.drives.dir.path(QStringLiteral("chosen-2.pdf")));
    }

    void landscapeChangesThePrintNotTheOpenPreview()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        {
            // The block ends this answerer's life before the one for the print dialog is made, so
            // the two never wait for a dialog at the same time.
            ModalAnswerer answer([](QWidget *modal) {
                modal->findChild<QRadioButton *>(QStringLiteral("Landscape"))->setChecked(true);
                modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            preview.SpeedButton1->click();
            QCOMPARE(answer.answered(), 1);
        }
        QCOMPARE(fixture.printers.settings().orientation, QPageLayout::Landscape);
        // Confirming the page setup changes the printer's settings at once, but the open page
        // keeps its upright 160 x 200.
        QCOMPARE(preview.Image1->image().size(), QSize(160, 200));
        QCOMPARE(preview.Label3->text(), Printers::pdfPrinterName());

        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        preview.PrintButtonClick();
        QVERIFY(JobWait::ended(*fixture.form));
        const QImage page = PdfPages::render(fixture.pdf, 1200);
        // The sheet has turned from 800 x 1000 to 1000 x 800. The picture has not turned with it:
        // it keeps its 200 x 100 at the same corner.
        QCOMPARE(page.size(), QSize(1000, 800));
        QVERIFY(within1(PdfPages::inkBox(page), QRect(10, 10, 200, 100)));
        // The next preparation shows the new shape.
        preview.PreparePreview();
        QCOMPARE(preview.Image1->image().size(), QSize(200, 160));
    }

    void cancelledPrintPrintsNothing()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("wide.bmp"), PrintFixture::solid(200, 100));
        preview.Scale = 1;
        preview.PreparePreview();
        ModalAnswerer answer([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        preview.PrintButtonClick();
        // Without a job to wait for, the wait must still succeed. It also makes sure that a print
        // started by mistake would have finished before the file is looked for.
        QVERIFY(JobWait::ended(*fixture.form));
        QCOMPARE(answer.answered(), 1);
        QVERIFY(!QFile::exists(fixture.pdf));
    }

    void printWithoutPictureIsAnError()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        // The first pane is chosen but holds no picture. Preparing the page is still allowed and
        // gives a blank one, whose ink box is an empty rectangle.
        fixture.form->Image1->Tag = 1;
        preview.Scale = 1;
        preview.PreparePreview();
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect());
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        // PrintButtonClick is called directly, so the exception reaches the caller. A click on the
        // button shows it in an error box instead, as a later case checks.
        QVERIFY_THROWS_EXCEPTION(EPrinter, preview.PrintButtonClick());
        QVERIFY(!QFile::exists(fixture.pdf));
        // The printer must not be left in the middle of a print after the error, or the next one
        // could not begin.
        QVERIFY(!fixture.printers.printing());
    }

    // A JPEG whose header reads and whose data fails: the page stays white in its place and the
    // error box says what the decoder said.
    void pictureThatFailsToDecodeShowsTheErrorBox()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        QFile damaged(
            QStringLiteral(PICTURECORPUS "/jpeg/questionable/3ea649db8e81a46ca4f92fb3238f78ff.jpg"));
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        const QByteArray bytes = damaged.readAll();
        // The same bytes are decoded here first to learn the decoder's own message, which the
        // error box is compared with later. If the decoder accepts them, the case stops, as there
        // would be no error to look for.
        const auto decoded = errorFrom<EJPEG>([&] { (void)JpegCodec::decode(bytes, 8); });
        QVERIFY2(decoded, "the picture decodes");
        fixture.form->Image1->picture().loadFromFile(
            fixture.drives.dir.makeFile(QStringLiteral("A/damaged.jpg"), bytes));
        fixture.form->Image1->Tag = 1;
        preview.Scale = 1;
        // The box comes up after the drawing has failed in the background, so the answerer is
        // ready before the page is prepared and the check below waits for it.
        const auto box = ModalAnswerer::pressButton(QStringLiteral("OK"));
        preview.PreparePreview();
        QTRY_COMPARE(box->answered(), 1);
        QCOMPARE(box->seenTexts().first(), decoded->message() + QLatin1Char('.'));
        QCOMPARE(PdfPages::inkBox(preview.Image1->image()), QRect());
    }

    // "Annuler" while a large page is drawn: the job is dropped, no PDF file and nothing else is left
    // in its folder, and the preview's controls work again.
    void cancelledPrintLeavesNoFile()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        fixture.showPicture(1, QStringLiteral("large.bmp"), TestDir::pattern(2000, 2000));
        // At scale 4 the picture covers 8000 x 8000 printer pixels, enough work for the print to
        // be still running when it is cancelled.
        preview.Scale = 4;
        preview.PreparePreview();
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        // With no delay the progress window appears at once, so the cancel button is there to be
        // pressed even on a fast machine.
        fixture.form->jobs().setShowDelayMs(0);
        // The helper must exist before the print starts, since it has to be waiting when the
        // progress window opens.
        ProgressCancel cancel;
        preview.PrintButtonClick();
        // The button is disabled as soon as the job has begun, which prevents a second print while
        // this one runs.
        QVERIFY(!preview.PrintButton->isEnabled());
        QVERIFY(JobWait::ended(*fixture.form));
        QVERIFY(cancel.pressed);
        QVERIFY(!fixture.printers.printing());
        // Hidden and system files are listed as well, so a partly written or temporary file would
        // show up. Only the source picture may remain.
        QCOMPARE(QDir(fixture.drives.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"large.bmp"});
        QVERIFY(preview.PrintButton->isEnabled());
    }

    // While another job runs, the print is refused with the clear answer and nothing is printed.
    void refusedWhileAnotherJobRuns()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.showPicture(1, QStringLiteral("a.bmp"), PrintFixture::solid(40, 20));
        preview.Scale = 1;
        preview.PreparePreview();
        std::unique_ptr<ModalAnswerer> answer(confirmPrintDialog());
        QSemaphore release;
        fixture.form->jobs().start(JobKind::Copy, 1, [&](JobProgress &) { release.acquire(); });
        QString refusal;
        // The exception is caught by hand because its message is needed, and because the code has
        // to go on to the release below: the waiting job uses the semaphore, a local of this
        // function.
        try {
            preview.PrintButtonClick();
        } catch (const Exception &error) {
            refusal = error.message();
        }
        release.release();
        QVERIFY(JobWait::ended(*fixture.form));
        // Only the start of the message is compared, so what follows it may differ.
        QVERIFY2(refusal.startsWith(QStringLiteral("Une autre opération est en cours")), qPrintable(refusal));
        QVERIFY(!QFile::exists(fixture.pdf));
        QVERIFY(!fixture.printers.printing());
        QVERIFY(preview.PrintButton->isEnabled());
    }

    void printButtonReportsErrorsAndStaysOpen()
    {
        PrintFixture fixture;
        TPreviewForm &preview = *fixture.preview;
        fixture.form->Image1->Tag = 1;
        preview.Scale = 1;
        preview.PreparePreview();
        QStringList boxes;
        bool clicked = false;
        // The handler follows a chain of nested dialogs: the preview opens and its print button is
        // clicked, the print dialog is accepted, the error box is confirmed, and then the preview
        // is closed so that exec() returns.
        ModalAnswerer answer(
            [&](QWidget *modal) {
                // The flag lets the print button be clicked once. The preview may be the active
                // modal window again after a dialog above it has closed, and a second click would
                // start the chain again.
                if (modal == &preview && !clicked) {
                    clicked = true;
                    QTimer::singleShot(0, preview.PrintButton, &QToolButton::click);
                } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
                    QTimer::singleShot(0, dialog, &QDialog::accept);
                } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    boxes << box->text();
                    // The answer is put off until the handler has returned, and closing the
                    // preview is put off once more, so the error box has ended before the window
                    // below it goes away.
                    QTimer::singleShot(0, box, [box, &preview] {
                        box->button(QMessageBox::Ok)->click();
                        QTimer::singleShot(0, &preview, &QDialog::close);
                    });
                }
            },
            4);
        preview.exec();
        // Exactly one box means that the error was reported once and the window stayed open after
        // it until the handler closed it.
        QCOMPARE(boxes, QStringList {QStringLiteral("Aucune image à imprimer.")});
    }

    void withoutPrinterThePageCannotBePrepared()
    {
        // The fixture is given no printer at all. The page takes its size from the current
        // printer, so there is nothing to draw on and PreparePreview throws.
        PrintFixture fixture(QStringList {}, false);
        TPreviewForm &preview = *fixture.preview;
        QCOMPARE(preview.CurrentPrinterName(), QString());
        QVERIFY_THROWS_EXCEPTION(EPrinter, preview.PreparePreview());
    }

private:
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output is included after it;
// without that the slots would have no meta-object code and the program would not link.
BRINDLEWICK_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
