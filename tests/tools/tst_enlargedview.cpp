// The enlarged view through the real main window: opening and closing with
// every transition of its states, the caption, panning with the hand cursor,
// both pictures at once, the zoom keys and Enter / Escape in the file lists.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TScrollBox.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/FileLists.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tools/EnlargedView.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

using namespace FileLists;

void sendMouse(
    QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void doubleClick(QWidget *widget, const QPoint &pos = QPoint(3, 3))
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    sendMouse(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void click(QWidget *widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

bool isNear(QRgb pixel, QColor colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
        && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// The shown window, 640 x 480, pane 1 on folder A and pane 2 on folder B.
struct Window : TestWindow {
    Window(const QList<std::pair<QString, QSize>> &pictures = {{QStringLiteral("A/a.bmp"), {300, 200}},
               {QStringLiteral("A/b.bmp"), {60, 40}}, {QStringLiteral("B/c.bmp"), {120, 90}}})
    {
        for (const auto &[name, size] : pictures)
            drives.dir.makeImage(name, TestDir::pattern(size.width(), size.height()));
        // 640 x 480 outside, frame included.
        open(Placing::Outside);
    }

    // The four view-only items, in the order print21, Savewiththissize1, PrintReal1, Savewiththissize2.
    QList<bool> viewItems() const
    {
        return {menuItem("print21")->isVisible(), menuItem("Savewiththissize1")->isVisible(),
            menuItem("PrintReal1")->isVisible(), menuItem("Savewiththissize2")->isVisible()};
    }
    bool fills(TImage *image, QFrame *frame) const
    {
        return image->parentWidget() == frame && frame->layout()->indexOf(image) >= 0;
    }
    bool handShown() const { return EnlargedView::handCursorShown(form->enlargedView().handCursor()); }
};

const QList<bool> allHidden {false, false, false, false};
const QList<bool> allShown {true, true, true, true};

} // namespace

class TestEnlargedView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // No view -> Open -> Closed -> Open again, with the same view each time.
    void openCloseAndReopen()
    {
        Window w;
        TForm2 &form = *w.form;
        QVERIFY(!form.enlargedView().box());
        QVERIFY(!form.enlargedView().pathLabel());
        QCOMPARE(w.viewItems(), allHidden);
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        QVERIFY(form.Image1->stretch()); // 300 x 200 is larger than the frame
        // In its frame one pixel inside the border, as it stands in the view from the visible corner.
        QCOMPARE(form.Image1->pos() - form.Panel2->contentsRect().topLeft(), QPoint(1, 1));

        doubleClick(form.Image1);
        QVERIFY(form.enlargedView().box());
        TScrollBox *view = form.enlargedView().box();
        QVERIFY(view->isVisible());
        QCOMPARE(view->geometry(), form.rect());
        QCOMPARE(view->palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(form.Image1->parentWidget(), view);
        QVERIFY(form.enlargedView().inView(*form.Image1));
        QCOMPARE(form.Image1->pos(), QPoint(1, 1));
        QCOMPARE(form.Image1->size(), QSize(300, 200));
        QVERIFY(!form.Image1->stretch());
        QVERIFY(form.Image1->autoSize());
        QCOMPARE(w.viewItems(), allShown);
        QCOMPARE(form.enlargedView().pathLabel()->text(), w.drives.onA(QStringLiteral("a.bmp")));
        QCOMPARE(form.enlargedView().pathLabel()->parentWidget(), view);
        QVERIFY(form.enlargedView().pathLabel()->font().bold());
        QCOMPARE(form.enlargedView().pathLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(form.enlargedView().pathLabel()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(form.enlargedView().pathLabel()->width(), view->clientRect().width());
        // It keeps covering the whole client area when the window changes size.
        form.resize(form.width() + 100, form.height() + 40);
        QTRY_COMPARE(view->geometry(), form.rect());
        QCOMPARE(form.enlargedView().pathLabel()->width(), view->clientRect().width());

        doubleClick(form.Image1);
        QVERIFY(!view->isVisible());
        QVERIFY(w.fills(form.Image1, form.Panel2));
        QVERIFY(w.fills(form.Image2, form.Panel3));
        // Back at the frame's size at once, before any paint could draw it at the view's size.
        QCOMPARE(form.Image1->geometry(), form.Panel2->contentsRect().adjusted(1, 1, -1, -1));
        QCOMPARE(w.viewItems(), allHidden);
        QVERIFY(form.Image1->stretch());
        QVERIFY(!form.Image1->autoSize());

        doubleClick(form.Image1);
        QCOMPARE(form.enlargedView().box(), view); // created once, reused after
        QVERIFY(view->isVisible());
        QCOMPARE(form.Image1->parentWidget(), view);
    }

    void nothingSelectedChangesNothing()
    {
        Window w;
        TForm2 &form = *w.form;
        doubleClick(form.Image1);
        QVERIFY(!form.enlargedView().box()); // no view is created either
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        doubleClick(form.Image2);
        QVERIFY(form.enlargedView().inView(*form.Image2));
        doubleClick(form.Image1); // pane 1 still has no selection
        QVERIFY(!form.enlargedView().inView(*form.Image1));
        QCOMPARE(form.Image1->parentWidget(), form.Panel2);
        selectAndReport(*form.filtre_rep2, {}, QString());
        doubleClick(form.Image2); // in the view, but its list has lost its selection
        QVERIFY(form.enlargedView().inView(*form.Image2));
        QVERIFY(form.enlargedView().box()->isVisible());
    }

    void captionIsEmptyWhenTheFocusIsNotSelected()
    {
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        doubleClick(form.Image1);
        doubleClick(form.Image1);
        QCOMPARE(form.enlargedView().pathLabel()->text(), w.drives.onA(QStringLiteral("a.bmp")));
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, QString());
        form.filtre_rep->setItemIndex(1);
        form.filtre_rep->setSelected(1, false);
        doubleClick(form.Image1);
        QCOMPARE(form.enlargedView().pathLabel()->text(), QString());
    }

    // Once the view exists, every selection change of either pane writes its path.
    void selectionChangesWriteTheCaption()
    {
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        doubleClick(form.Image1);
        selectAndReport(*form.filtre_rep, {QStringLiteral("b.bmp")}, QStringLiteral("b.bmp"));
        QCOMPARE(form.enlargedView().pathLabel()->text(), w.drives.onA(QStringLiteral("b.bmp")));
        // The new picture shows in the view at its own size.
        QCOMPARE(form.Image1->parentWidget(), form.enlargedView().box());
        QCOMPARE(form.Image1->size(), QSize(60, 40));
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        QCOMPARE(form.enlargedView().pathLabel()->text(), w.drives.onB(QStringLiteral("c.bmp")));
    }

    void backgroundClickClosesButNotTheLabelOrThePicture()
    {
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("b.bmp")}, QStringLiteral("b.bmp"));
        doubleClick(form.Image1);
        TScrollBox *view = form.enlargedView().box();
        click(form.enlargedView().pathLabel(), QPoint(400, 3)); // right of the picture, on the caption
        QVERIFY(view->isVisible());
        click(form.Image1, QPoint(5, 5));
        QVERIFY(view->isVisible());
        click(view, QPoint(500, 300));
        QVERIFY(!view->isVisible());
        QVERIFY(w.fills(form.Image1, form.Panel2));
        QCOMPARE(w.viewItems(), allHidden);
        QCOMPARE(form.Image1->stretch(), form.OptionStretch->isChecked());
    }

    // Enter in pane 2's list while pane 1's picture is in the view: both in it, the newer on top.
    void bothPicturesInTheView_data()
    {
        QTest::addColumn<bool>("byBackground");
        QTest::newRow("background click") << true;
        QTest::newRow("double click on pane 2's picture") << false;
    }

    void bothPicturesInTheView()
    {
        QFETCH(bool, byBackground);
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("b.bmp")}, QStringLiteral("b.bmp"));
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        doubleClick(form.Image1);
        QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        TScrollBox *view = form.enlargedView().box();
        QCOMPARE(form.Image1->parentWidget(), view);
        QCOMPARE(form.Image2->parentWidget(), view);
        const QObjectList order = view->children();
        QVERIFY(order.indexOf(form.Image2) > order.indexOf(form.Image1));
        QCOMPARE(view->childAt(QPoint(5, 5)), form.Image2);
        form.Image1->move(40, 50);
        if (byBackground) {
            click(view, QPoint(500, 300));
            QVERIFY(w.fills(form.Image1, form.Panel2));
            QVERIFY(w.fills(form.Image2, form.Panel3));
        } else {
            doubleClick(form.Image2);
            QVERIFY(w.fills(form.Image2, form.Panel3));
            // The other one stays in its frame at its own size and place (from the frame's inside, as
            // in the view from its corner), until it next goes through the view.
            QCOMPARE(form.Image1->parentWidget(), form.Panel2);
            QCOMPARE(form.Panel2->layout()->indexOf(form.Image1), -1);
            QCOMPARE(form.Image1->geometry(),
                QRect(form.Panel2->contentsRect().topLeft() + QPoint(40, 50), QSize(60, 40)));
        }
        QVERIFY(!view->isVisible());
        QCOMPARE(w.viewItems(), allHidden);
    }

    // 2000 x 100 in a 640 x 480 window: the hand shows while the left button is down, and
    // panning moves the horizontal position only.
    void panningAWidePicture()
    {
        Window w({{QStringLiteral("A/wide.bmp"), {2000, 100}}});
        TForm2 &form = *w.form;
        QCOMPARE(form.frameGeometry().size(), QSize(640, 480));
        selectAndReport(*form.filtre_rep, {QStringLiteral("wide.bmp")}, QStringLiteral("wide.bmp"));
        doubleClick(form.Image1);
        TScrollBox *view = form.enlargedView().box();
        QVERIFY(view->horzScrollBar()->isVisible());
        QVERIFY(!view->vertScrollBar()->isVisible());
        const int left = form.Image1->x();
        QCOMPARE(view->horzScrollBar()->maximum(), left + 2000 - view->clientRect().width());
        QVERIFY(view->horzScrollBar()->hasTracking());
        view->setHorzPosition(600);
        QCOMPARE(form.Image1->x(), left - 600);
        QVERIFY(!w.handShown());

        sendMouse(form.Image1, QEvent::MouseButtonPress, QPoint(900, 50), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(w.handShown());
        QCOMPARE(form.enlargedView().lastMouse().x(), 900);
        QCOMPARE(form.enlargedView().lastMouse().y(), 50);
        // Right and down by 7: the positions drop by 3 (halved, truncated), the vertical one stays at 0.
        sendMouse(form.Image1, QEvent::MouseMove, QPoint(907, 57), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(view->horzPosition(), 597);
        QCOMPARE(view->vertPosition(), 0);
        QCOMPARE(form.Image1->x(), left - 597);
        QCOMPARE(form.enlargedView().lastMouse().x(), 907);
        // Left by 3: +1 (-3 / 2 truncates to -1, negated).
        sendMouse(form.Image1, QEvent::MouseMove, QPoint(904, 57), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(view->horzPosition(), 598);
        // One pixel per event pans nothing, the last position is still taken.
        for (int x = 905; x < 910; ++x) {
            sendMouse(form.Image1, QEvent::MouseMove, QPoint(x, 57), Qt::NoButton, Qt::LeftButton);
            QCOMPARE(view->horzPosition(), 598);
            QCOMPARE(form.enlargedView().lastMouse().x(), x);
        }
        // Far left: clamped to 0.
        sendMouse(form.Image1, QEvent::MouseMove, QPoint(909 + 5000, 57), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(view->horzPosition(), 0);
        QVERIFY(w.handShown());
        sendMouse(form.Image1, QEvent::MouseButtonRelease, QPoint(10, 57), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!w.handShown());
        // Any move without the left button shows the default cursor.
        sendMouse(form.Image1, QEvent::MouseButtonPress, QPoint(10, 57), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(w.handShown());
        sendMouse(form.Image1, QEvent::MouseMove, QPoint(11, 57), Qt::NoButton, Qt::NoButton);
        QVERIFY(!w.handShown());
    }

    // A phone photo stored 300 x 200 with red above and blue below, tagged "turned a quarter
    // clockwise": the preview and the view show it 200 x 300, blue on the left, red on the right,
    // also once zoomed.
    void turnedPhotoStandsUpright()
    {
        Window w(QList<std::pair<QString, QSize>> {});
        TForm2 &form = *w.form;
        QImage stored(300, 200, QImage::Format_RGB32);
        stored.fill(Qt::red);
        QPainter(&stored).fillRect(0, 100, 300, 100, Qt::blue);
        w.drives.dir.makeFile(QStringLiteral("A/phone.jpg"),
            TaggedPhoto::withMarkers(JpegCodec::encode(stored), TaggedPhoto::exifBlock(6, stored.size())));
        form.filtre_rep->update();
        selectAndReport(*form.filtre_rep, {QStringLiteral("phone.jpg")}, QStringLiteral("phone.jpg"));
        QCOMPARE(QSize(form.Image1->picture().width(), form.Image1->picture().height()), QSize(200, 300));
        const auto blueLeftRedRight = [&form] {
            const QImage shown = form.Image1->grab().toImage();
            const int middle = shown.height() / 2;
            return isNear(shown.pixel(shown.width() / 5, middle), Qt::blue)
                && isNear(shown.pixel(shown.width() * 4 / 5, middle), Qt::red);
        };
        QVERIFY(blueLeftRedRight());

        doubleClick(form.Image1);
        QVERIFY(form.enlargedView().inView(*form.Image1));
        QCOMPARE(form.Image1->size(), QSize(200, 300));
        QVERIFY(blueLeftRedRight());
        QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
        QCOMPARE(form.Image1->size(), QSize(EnlargedView::zoomedIn(200), EnlargedView::zoomedIn(300)));
        QVERIFY(blueLeftRedRight());
    }

    // Every EXIF orientation, through the window: the preview and the view both show the
    // upright picture of four coloured quarters, each colour in the corner it belongs to.
    void everyOrientationStandsUpright_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }

    void everyOrientationStandsUpright()
    {
        QFETCH(int, orientation);
        Window w(QList<std::pair<QString, QSize>> {});
        TForm2 &form = *w.form;
        const QSize stored(300, 200);
        w.drives.dir.makeFile(QStringLiteral("A/phone.jpg"), TaggedPhoto::photo(stored, orientation));
        form.filtre_rep->update();
        selectAndReport(*form.filtre_rep, {QStringLiteral("phone.jpg")}, QStringLiteral("phone.jpg"));
        const QSize upright = orientation >= 5 ? stored.transposed() : stored;
        QCOMPARE(QSize(form.Image1->picture().width(), form.Image1->picture().height()), upright);
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
        const auto cornersShown = [&form, &corners] {
            const QImage shown = form.Image1->grab().toImage();
            const int w = shown.width(), h = shown.height();
            return isNear(shown.pixel(w / 4, h / 4), corners.topLeft)
                && isNear(shown.pixel(w * 3 / 4, h / 4), corners.topRight)
                && isNear(shown.pixel(w / 4, h * 3 / 4), corners.bottomLeft)
                && isNear(shown.pixel(w * 3 / 4, h * 3 / 4), corners.bottomRight);
        };
        QVERIFY(cornersShown());

        doubleClick(form.Image1);
        QVERIFY(form.enlargedView().inView(*form.Image1));
        QCOMPARE(form.Image1->size(), upright);
        QVERIFY(cornersShown());
    }

    // A picture no larger than the window never shows the hand and never pans.
    void aSmallPictureDoesNotPan()
    {
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        doubleClick(form.Image1);
        sendMouse(form.Image1, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!w.handShown());
        sendMouse(form.Image1, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::LeftButton);
        QVERIFY(!w.handShown());
        QCOMPARE(form.enlargedView().box()->horzPosition(), 0);
        QCOMPARE(form.enlargedView().lastMouse().x(), 150);
    }

    // In the frame, the left button begins a drag of the pane's list; the others record the position.
    void pressesOnAPictureInItsFrame_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("dragPending");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }

    void pressesOnAPictureInItsFrame()
    {
        QFETCH(int, button);
        QFETCH(bool, dragPending);
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        const auto b = Qt::MouseButton(button);
        sendMouse(form.Image2, QEvent::MouseButtonPress, QPoint(12, 13), b, b);
        QCOMPARE(form.filtre_rep2->dragPending(), dragPending);
        QVERIFY(!form.filtre_rep->dragPending());
        QCOMPARE(form.enlargedView().lastMouse().x(), dragPending ? 0 : 12);
        QCOMPARE(form.enlargedView().lastMouse().y(), dragPending ? 0 : 13);
        // Four pixels with the button held: still only a press; the release makes it a click.
        sendMouse(form.Image2, QEvent::MouseMove, QPoint(16, 17), Qt::NoButton, b);
        QCOMPARE(form.filtre_rep2->dragPending(), dragPending);
        sendMouse(form.Image2, QEvent::MouseButtonRelease, QPoint(16, 17), b, Qt::NoButton);
        QVERIFY(!form.filtre_rep2->dragPending());
    }

    // "+" grows by 1.05 until the height first exceeds three times the picture's own; then it
    // stops, and "-" still shrinks. Both act only while the picture is in the view.
    void zoomKeys()
    {
        Window w({{QStringLiteral("A/p.bmp"), {200, 100}}});
        TForm2 &form = *w.form;
        TFileListBox &list = *form.filtre_rep;
        selectAndReport(list, {QStringLiteral("p.bmp")}, QStringLiteral("p.bmp"));
        const QSize inFrame = form.Image1->size();
        QTest::keyClicks(&list, QStringLiteral("+-"));
        QCOMPARE(form.Image1->size(), inFrame);
        QVERIFY(!form.enlargedView().box());

        QTest::keyClick(&list, Qt::Key_Return);
        QVERIFY(form.enlargedView().inView(*form.Image1));
        QCOMPARE(form.Image1->size(), QSize(200, 100));
        QTest::keyClicks(&list, QStringLiteral("+"));
        QVERIFY(form.Image1->stretch());
        QVERIFY(!form.Image1->autoSize());
        QCOMPARE(form.Image1->size(), QSize(210, 105)); // exact: 1.05 x 100 is 105
        QSize size = form.Image1->size();
        int steps = 1;
        while (size.height() <= 300) {
            QTest::keyClicks(&list, QStringLiteral("+"));
            const QSize next = form.Image1->size();
            QCOMPARE(next, QSize(size.width() * 105 / 100, size.height() * 105 / 100));
            size = next;
            ++steps;
            QVERIFY(steps < 100);
        }
        QCOMPARE(size.height(), 302); // 288 x 1.05, truncated
        QTest::keyClicks(&list, QStringLiteral("+"));
        QCOMPARE(form.Image1->size(), size); // past three times its own height: no more
        QTest::keyClicks(&list, QStringLiteral("-"));
        QCOMPARE(form.Image1->size(), QSize(size.width() * 100 / 105, size.height() * 100 / 105));
        // Another character still reaches the list's own search.
        QTest::keyClicks(&list, QStringLiteral("x"));
        QCOMPARE(form.Image1->size(), QSize(size.width() * 100 / 105, size.height() * 100 / 105));
    }

    // The wheel over the view, as real events: it scrolls by the bars' own wheel step (Shift or a
    // sideways wheel the horizontal bar), and with Ctrl it zooms as the keys do, one notch a key;
    // a touchpad's 15-unit turns make a notch only once they add up to 120.
    void wheelOverTheView_data()
    {
        QTest::addColumn<QPoint>("turn");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("events");
        QTest::addColumn<QPoint>("scrolledSteps");
        QTest::addColumn<int>("zoomSteps");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("down") << QPoint(0, -120) << none << 1 << QPoint(0, 1) << 0;
        QTest::newRow("down, two notches") << QPoint(0, -240) << none << 1 << QPoint(0, 2) << 0;
        QTest::newRow("touchpad down") << QPoint(0, -15) << none << 8 << QPoint(0, 1) << 0;
        QTest::newRow("Shift down") << QPoint(0, -120) << shift << 1 << QPoint(1, 0) << 0;
        QTest::newRow("sideways wheel") << QPoint(-120, 0) << none << 1 << QPoint(1, 0) << 0;
        QTest::newRow("Ctrl up") << QPoint(0, 120) << ctrl << 1 << QPoint() << 1;
        QTest::newRow("Ctrl down") << QPoint(0, -120) << ctrl << 1 << QPoint() << -1;
        QTest::newRow("Ctrl up, three notches at once") << QPoint(0, 360) << ctrl << 1 << QPoint() << 3;
        QTest::newRow("Ctrl touchpad up") << QPoint(0, 15) << ctrl << 8 << QPoint() << 1;
        QTest::newRow("Ctrl touchpad, short of a notch") << QPoint(0, 15) << ctrl << 7 << QPoint() << 0;
        QTest::newRow("Ctrl touchpad down") << QPoint(0, -15) << ctrl << 9 << QPoint() << -1;
    }

    void wheelOverTheView()
    {
        QFETCH(QPoint, turn);
        QFETCH(int, modifiers);
        QFETCH(int, events);
        QFETCH(QPoint, scrolledSteps);
        QFETCH(int, zoomSteps);
        Window w({{QStringLiteral("A/big.bmp"), {2000, 1500}}});
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("big.bmp")}, QStringLiteral("big.bmp"));
        doubleClick(form.Image1);
        TScrollBox *view = form.enlargedView().box();
        QVERIFY(view->horzScrollBar()->isVisible() && view->vertScrollBar()->isVisible());
        const QPoint over(300, 200);
        for (int i = 0; i < events; ++i) {
            QWheelEvent wheel(over, view->mapToGlobal(over), QPoint(), turn, Qt::NoButton,
                Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
        }
        const int lines = QApplication::wheelScrollLines();
        QCOMPARE(view->horzPosition(), scrolledSteps.x() * lines * view->horzScrollBar()->singleStep());
        QCOMPARE(view->vertPosition(), scrolledSteps.y() * lines * view->vertScrollBar()->singleStep());
        // The size the same number of key presses gives, from the picture's own size again.
        const QSize wheeled = form.Image1->size();
        QTest::keyClick(form.filtre_rep, Qt::Key_Escape);
        QTest::keyClick(form.filtre_rep, Qt::Key_Return);
        QCOMPARE(form.Image1->size(), QSize(2000, 1500));
        QTest::keyClicks(
            form.filtre_rep, QString(qAbs(zoomSteps), zoomSteps > 0 ? QLatin1Char('+') : QLatin1Char('-')));
        QCOMPARE(wheeled, form.Image1->size());
        QCOMPARE(wheeled == QSize(2000, 1500), zoomSteps == 0);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("19 does not grow") << 19 << 19 << 18;
        QTest::newRow("20 grows to 21, shrinks to 19") << 20 << 21 << 19;
        QTest::newRow("100 exactly 105") << 100 << 105 << 95;
        QTest::newRow("21 shrinks exactly to 20") << 21 << 22 << 20;
        QTest::newRow("0 stays") << 0 << 0 << 0;
        QTest::newRow("large") << 1000000000 << 1050000000 << 952380952;
    }

    void zoomSteps()
    {
        QFETCH(int, side);
        QFETCH(int, in);
        QFETCH(int, out);
        QCOMPARE(EnlargedView::zoomedIn(side), in);
        QCOMPARE(EnlargedView::zoomedOut(side), out);
    }

    // "-" has no lower bound: below 20 pixels "+" can no longer bring the picture back.
    void shrinkingBelowTwentyPixels()
    {
        Window w({{QStringLiteral("A/p.bmp"), {40, 20}}});
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("p.bmp")}, QStringLiteral("p.bmp"));
        QTest::keyClick(form.filtre_rep, Qt::Key_Return);
        QTest::keyClicks(form.filtre_rep, QStringLiteral("-"));
        QCOMPARE(form.Image1->size(), QSize(38, 19));
        QTest::keyClicks(form.filtre_rep, QStringLiteral("+"));
        QCOMPARE(form.Image1->size(), QSize(39, 19));
    }

    void enterTogglesEscapeCloses()
    {
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        QVERIFY(form.enlargedView().inView(*form.Image2));
        QCOMPARE(w.viewItems(), allShown);
        QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        QVERIFY(!form.enlargedView().box()->isVisible());
        QVERIFY(w.fills(form.Image2, form.Panel3));
        QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        QTest::keyClick(form.filtre_rep2, Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(!form.enlargedView().box()->isVisible());
        QVERIFY(w.fills(form.Image2, form.Panel3));
        QCOMPARE(w.viewItems(), allHidden);
        QCOMPARE(form.Image2->stretch(), form.OptionStretch2->isChecked());
    }

    // Escape in either list closes the view as a click on its background does: both pictures come
    // back, and the other pane's preview goes on showing its selections.
    void escapeReturnsBothPictures_data()
    {
        QTest::addColumn<int>("escapeIn");
        QTest::newRow("in pane 1's list") << 1;
        QTest::newRow("in pane 2's list") << 2;
    }

    void escapeReturnsBothPictures()
    {
        QFETCH(int, escapeIn);
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("b.bmp")}, QStringLiteral("b.bmp"));
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        QTest::keyClick(form.filtre_rep, Qt::Key_Return);
        QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        QTest::keyClick(escapeIn == 1 ? form.filtre_rep : form.filtre_rep2, Qt::Key_Escape);
        QVERIFY(!form.enlargedView().box()->isVisible());
        QVERIFY(w.fills(form.Image1, form.Panel2));
        QVERIFY(w.fills(form.Image2, form.Panel3));
        QCOMPARE(w.viewItems(), allHidden);
        QCOMPARE(form.Image1->stretch(), form.OptionStretch->isChecked());
        QCOMPARE(form.Image2->stretch(), form.OptionStretch2->isChecked());

        // The next selection of each pane shows in its frame, filling it.
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        QCOMPARE(form.Image1->picture().width(), 300);
        QVERIFY(form.Image1->isVisibleTo(&form));
        QCOMPARE(form.Image1->geometry(), form.Panel2->contentsRect().adjusted(1, 1, -1, -1));
    }

    // Both pictures were in the view and a double click on pane 1's closed it: pane 2's stays in its
    // frame at its own size. Escape in pane 2's list puts it back filling its frame, stretched as its
    // box says; Escape in pane 1's list leaves pane 2's picture alone.
    void escapeFillsThisPanesFrame_data()
    {
        QTest::addColumn<int>("escapeIn");
        QTest::newRow("in pane 2's list") << 2;
        QTest::newRow("in pane 1's list") << 1;
    }

    void escapeFillsThisPanesFrame()
    {
        QFETCH(int, escapeIn);
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("b.bmp")}, QStringLiteral("b.bmp"));
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        QTest::keyClick(form.filtre_rep, Qt::Key_Return);
        QTest::keyClick(form.filtre_rep2, Qt::Key_Return);
        doubleClick(form.Image1);
        QVERIFY(!form.enlargedView().box()->isVisible());
        QCOMPARE(form.Image2->parentWidget(), form.Panel3);
        QVERIFY(!w.fills(form.Image2, form.Panel3));
        form.OptionStretch2->setChecked(true);
        form.Image2->setStretch(false);

        QTest::keyClick(escapeIn == 1 ? form.filtre_rep : form.filtre_rep2, Qt::Key_Escape);
        QVERIFY(!form.enlargedView().box()->isVisible());
        QCOMPARE(w.viewItems(), allHidden);
        QVERIFY(w.fills(form.Image1, form.Panel2));
        if (escapeIn == 1) {
            QVERIFY(!w.fills(form.Image2, form.Panel3));
            QVERIFY(!form.Image2->stretch());
            return;
        }
        QVERIFY(w.fills(form.Image2, form.Panel3));
        QVERIFY(form.Image2->stretch());
        QCOMPARE(form.Image2->geometry(), form.Panel3->contentsRect().adjusted(1, 1, -1, -1));
        // The next selection shows there, filling the frame.
        selectAndReport(*form.filtre_rep2, {QStringLiteral("c.bmp")}, QStringLiteral("c.bmp"));
        QCOMPARE(form.Image2->geometry(), form.Panel3->contentsRect().adjusted(1, 1, -1, -1));
    }

    // A picture larger than the window both ways: the square between the two scroll bars shows
    // the view's silver background, not the picture behind it.
    void cornerBetweenTheBarsIsTheBackground()
    {
        Window w({{QStringLiteral("A/big.bmp"), {1500, 1200}}});
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("big.bmp")}, QStringLiteral("big.bmp"));
        doubleClick(form.Image1);
        TScrollBox *view = form.enlargedView().box();
        QVERIFY(view->horzScrollBar()->isVisible());
        QVERIFY(view->vertScrollBar()->isVisible());
        const QRect client = view->clientRect();
        const QRect corner(client.right() + 1, client.bottom() + 1, view->width() - client.width(),
            view->height() - client.height());
        QVERIFY(!corner.isEmpty());
        QVERIFY(form.Image1->geometry().contains(corner));
        const QImage shown = view->grab().toImage();
        for (const QPoint &at : {corner.topLeft(), corner.center(), corner.bottomRight()})
            QVERIFY2(
                isNear(shown.pixel(at), QColor(192, 192, 192)), qPrintable(QColor(shown.pixel(at)).name()));
        // Scrolled to the far corner, still the background there.
        view->setHorzPosition(view->horzScrollBar()->maximum());
        view->setVertPosition(view->vertScrollBar()->maximum());
        QVERIFY(isNear(view->grab().toImage().pixel(corner.center()), QColor(192, 192, 192)));
    }

    void keysWithoutSelectionOrViewDoNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }

    void keysWithoutSelectionOrViewDoNothing()
    {
        QFETCH(int, key);
        Window w;
        TForm2 &form = *w.form;
        QTest::keyClick(form.filtre_rep, Qt::Key(key));
        QVERIFY(!form.enlargedView().box());
        QCOMPARE(QDir(w.drives.a).entryList(QDir::Files).size(), 2);
        if (key == Qt::Key_Escape) {
            // Escape with a selection, before any view: still nothing.
            selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
            QTest::keyClick(form.filtre_rep, Qt::Key_Escape);
            QVERIFY(!form.enlargedView().box());
            QVERIFY(w.fills(form.Image1, form.Panel2));
        }
    }

    void closingTheWindowDestroysTheView()
    {
        Window w;
        TForm2 &form = *w.form;
        selectAndReport(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        doubleClick(form.Image1);
        QPointer<TScrollBox> view = form.enlargedView().box();
        QPointer<TImage> picture = form.Image1;
        QVERIFY(form.close());
        QVERIFY(!view);
        QVERIFY(!form.enlargedView().pathLabel());
        // The picture that was in the view is back in its frame, not destroyed with the view.
        QVERIFY(picture);
        QVERIFY(w.fills(form.Image1, form.Panel2));
    }
};

BRINDLEWICK_TEST_MAIN(TestEnlargedView)
#include "tst_enlargedview.moc"
