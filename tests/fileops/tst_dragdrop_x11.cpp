// Drags, drops and keys with real input on a private X server, as a user makes
// them: the pointer and the keyboard are driven by xdotool from outside the
// program, the drags go through the X drag protocol. Its main() starts a private X server.

#include "app/TForm2.h"
#include "fileops/DragDrop.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/JobRunner.h"
#include "resources/ProgramPictures.h"
#include "tests/fileops/x11/ShownCursor.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestWindow.h"
#include "tools/EnlargedView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

using namespace TestFiles;
using FileLists::selectOnly;

using namespace RealInput;

// Press at `from`, travel in a few steps (past the drag threshold) to `to`, let go there.
QStringList dragSteps(const QPoint &from, const QPoint &to)
{
    QStringList steps = moveTo(from);
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
          << QStringLiteral("0.2");
    for (int i = 1; i <= 6; ++i)
        steps << moveTo(from + (to - from) * i / 6);
    steps << moveTo(to + QPoint(2, 2)) << QStringLiteral("mouseup") << QStringLiteral("1");
    return steps;
}

// The drags that a list starts, to know when one has ended: Qt deletes a drag once it is over,
// dropped or refused. Seeing it end proves that the release was handled.
class DragWatch {
public:
    explicit DragWatch(TFileListBox &list)
    {
        QObject::connect(&list, &TFileListBox::dragStarting, &list, [this](QDrag *drag) {
            m_drag = drag;
            m_started = true;
        });
    }
    bool running() const { return m_started && m_drag; }
    bool ended() const { return m_started && !m_drag; }

private:
    QPointer<QDrag> m_drag;
    bool m_started = false;
};

// Runs `then` once `ready` holds, polled from a timer: a drag, a modal box or a menu runs an
// event loop of its own, where the test's own waiting does not go on.
class WhenReady : public QObject {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> then)
        : m_ready(std::move(ready))
        , m_then(std::move(then))
    {
        m_timer = startTimer(50);
    }
    bool done() const { return m_done; }

protected:
    void timerEvent(QTimerEvent *) override
    {
        if (m_done || !m_ready())
            return;
        m_done = true;
        killTimer(m_timer);
        m_then();
    }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_then;
    int m_timer = 0;
    bool m_done = false;
};

// The releases that reach a file list. Shift, pressed and let go after the keys under test,
// comes last: once its release is seen, everything before it has been handled.
class Releases : public QObject {
public:
    explicit Releases(TFileListBox &list)
    {
        list.installEventFilter(this);
        connect(&list, &TFileListBox::keyUp, this, [this](QKeyEvent *event) {
            if (event->key() == Qt::Key_Return)
                ++returnsActed;
        });
    }
    int returnsActed = 0; // Return releases that the list passed on to the window
    int shiftReleases = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Shift)
            ++shiftReleases;
        return false;
    }
};

// The last steps of the keys under test: Shift pressed and let go, the mark that all came through.
QStringList thenShift()
{
    return {QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("key"), QStringLiteral("shift")};
}

// Return as a user presses it: down, a moment, up.
QStringList returnPressedAndLetGo()
{
    return {QStringLiteral("keydown"), QStringLiteral("Return"), QStringLiteral("sleep"),
        QStringLiteral("0.3"), QStringLiteral("keyup"), QStringLiteral("Return")};
}

QPoint centreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

struct Window : TestWindow {
    Window()
    {
        // Real pictures: a press selects, and the selection is shown.
        drives.dir.makeImage(QStringLiteral("A/a.jpg"), TestDir::pattern(40, 30));
        drives.dir.makeImage(QStringLiteral("A/b.jpg"), TestDir::pattern(30, 40));
        drives.dir.makeImage(QStringLiteral("A/wide.bmp"), TestDir::pattern(2400, 300));
        drives.dir.makeImage(QStringLiteral("B/z.jpg"), TestDir::pattern(20, 20));
        open(Placing::OnDisplay);
        QTest::qWait(200); // the window manager settles the frame
    }

    // A click on pane 1's row `name`: the row is selected and the list has the keyboard.
    void clickRow(const QString &name)
    {
        Input click(moveTo(rowCentre(list(1), name)) << QStringLiteral("click") << QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(click.finished(), 10000);
        QTRY_COMPARE(list(1).fileName(), drives.onA(name));
        QTRY_VERIFY(list(1).hasFocus());
    }
};

} // namespace

class TestDragDropX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("runs on the private X server that its main() starts");
    }

    void dragFromListToListCopies()
    {
        Window w;
        TForm2 &form = *w.form;
        Input input(
            dragSteps(rowCentre(*form.filtre_rep, QStringLiteral("b.jpg")), centreOf(form.filtre_rep2)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.drives.onB(QStringLiteral("b.jpg"))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        QCOMPARE(filesIn(w.drives.b), QStringList({"b.jpg", "z.jpg"}));
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "b.jpg", "wide.bmp"}));
        QTRY_COMPARE(form.filtre_rep2->count(), 2); // re-read
    }

    // A real drag of b.jpg onto pane 2, which holds another b.jpg: the question comes up as a window
    // of its own, and a real click on "Keep both" puts the new photo beside the old one.
    void dragOntoATakenNameAsks()
    {
        Window w;
        TForm2 &form = *w.form;
        const QString there = w.drives.dir.makeImage(QStringLiteral("B/b.jpg"), TestDir::pattern(50, 50));
        const QByteArray old = contents(there);
        std::unique_ptr<Input> click;
        std::unique_ptr<Input> input;
        QString question;
        QTimer clickWhenPlaced;
        ModalAnswerer answerer([&](QWidget *modal) {
            question = modal->objectName();
            // A click that missed fails the test rather than leaving it inside the dialog's loop.
            QTimer::singleShot(20000, modal, &QWidget::close);
            QAbstractButton *keep = nullptr;
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (button->text() == QLatin1String("Keep both"))
                    keep = button;
            if (!keep) {
                modal->close();
                return;
            }
            // Clicked once the drag is over and the window manager has placed and activated the
            // dialog: on a loaded machine it can still move after it first shows.
            QObject::connect(&clickWhenPlaced, &QTimer::timeout, modal,
                [&, modal = QPointer<QWidget>(modal), keep = QPointer<QAbstractButton>(keep),
                    placed = QRect()]() mutable {
                    if (!modal || !keep || click || !input || !input->finished() || !modal->isActiveWindow())
                        return;
                    if (modal->frameGeometry() != placed) {
                        placed = modal->frameGeometry();
                        return;
                    }
                    click = std::make_unique<Input>(moveTo(keep->mapToGlobal(keep->rect().center()))
                        << QStringLiteral("click") << QStringLiteral("1"));
                });
            clickWhenPlaced.start(50);
        });
        input = std::make_unique<Input>(
            dragSteps(rowCentre(*form.filtre_rep, QStringLiteral("b.jpg")), centreOf(form.filtre_rep2)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.drives.onB(QStringLiteral("b-2.jpg"))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(input->finished(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(click && click->finished(), 15000);
        QTRY_VERIFY(!form.jobs().busy());
        QCOMPARE(question, QStringLiteral("ReplaceQuestion"));
        QCOMPARE(filesIn(w.drives.b), QStringList({"b-2.jpg", "b.jpg", "z.jpg"}));
        QCOMPARE(contents(there), old);
        QCOMPARE(contents(w.drives.onB(QStringLiteral("b-2.jpg"))),
            contents(w.drives.onA(QStringLiteral("b.jpg"))));
    }

    // A drag begun on pane 1's picture drags pane 1's list: its selection is copied.
    void dragFromThePictureToTheOtherList()
    {
        Window w;
        TForm2 &form = *w.form;
        form.filtre_rep->setItemIndex(0);
        form.filtre_rep->setSelected(0, true);
        Q_EMIT form.filtre_rep->listChanged();
        FileLists::waitForPictures(form);
        QVERIFY(!form.Image1->picture().empty());
        Input input(dragSteps(centreOf(form.Image1), centreOf(form.filtre_rep2)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.drives.onB(QStringLiteral("a.jpg"))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        QCOMPARE(filesIn(w.drives.b), QStringList({"a.jpg", "z.jpg"}));
        QCOMPARE(form.Image1->parentWidget(), form.Panel2); // a drag, not a view
    }

    // The window's own drag lands on the lists and the bin only: elsewhere (here the preview frame,
    // where files from other programs open pane 2) nothing happens.
    void ownDragElsewhereIsRefused()
    {
        Window w;
        TForm2 &form = *w.form;
        DragWatch drag(*form.filtre_rep);
        Input input(dragSteps(rowCentre(*form.filtre_rep, QStringLiteral("b.jpg")), centreOf(form.Panel3)));
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(drag.ended(), 15000); // let go and refused: nothing more is to come
        QCOMPARE(form.repert_list2->directory(), w.drives.b);
        QCOMPARE(filesIn(w.drives.b), QStringList({"z.jpg"}));
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "b.jpg", "wide.bmp"}));
    }

    void dragOntoTheBinDeletesAfterTheWarning()
    {
        Window w;
        TForm2 &form = *w.form;
        QVERIFY(form.Warning->isChecked());
        std::unique_ptr<ModalAnswerer> box(ModalAnswerer::pressButton(QStringLiteral("OK")));
        Input input(dragSteps(rowCentre(*form.filtre_rep, QStringLiteral("a.jpg")), centreOf(form.Image3)));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(w.drives.onA(QStringLiteral("a.jpg"))), 15000);
        QCOMPARE(box->answered(), 1);
        QVERIFY(box->seenTexts().first().contains(QStringLiteral("a.jpg")));
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        QCOMPARE(filesIn(w.drives.a), QStringList({"b.jpg", "wide.bmp"}));
    }

    // The bin is the picture and the panel around it; the check box on that panel takes no drop.
    void dropsAroundTheBin_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("the bin's picture") << QStringLiteral("Image3") << true;
        QTest::newRow("the panel beside the picture") << QStringLiteral("Panel4") << true;
        QTest::newRow("the Warning check box") << QStringLiteral("Warning") << false;
    }

    void dropsAroundTheBin()
    {
        QFETCH(QString, target);
        QFETCH(bool, deletes);
        Window w;
        TForm2 &form = *w.form;
        form.Warning->setChecked(false);
        QWidget *over = form.findChild<QWidget *>(target);
        QVERIFY(over);
        // On the panel, a point that none of its controls covers.
        const QPoint at = over == form.Panel4 ? QPoint(8, form.Panel4->height() / 2) : over->rect().center();
        if (over == form.Panel4)
            QVERIFY(!form.Panel4->childAt(at));
        DragWatch drag(*form.filtre_rep);
        Input input(dragSteps(rowCentre(*form.filtre_rep, QStringLiteral("a.jpg")), over->mapToGlobal(at)));
        QTRY_VERIFY_WITH_TIMEOUT(drag.ended(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        const QStringList kept
            = deletes ? QStringList {"b.jpg", "wide.bmp"} : QStringList {"a.jpg", "b.jpg", "wide.bmp"};
        QCOMPARE(filesIn(w.drives.a), kept);
    }

    // The cursor of a running drag, as the X server shows it: the arrow's tip is its hot spot, so
    // the drop lands where the tip points. One file shows the one-sheet arrow, two the stack.
    void dragCursorPointsWithItsTip_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("one file") << 1;
        QTest::newRow("two files") << 2;
    }

    void dragCursorPointsWithItsTip()
    {
        QFETCH(int, files);
        Window w;
        TForm2 &form = *w.form;
        const QCursor expected
            = files < 2 ? ProgramPictures::dragCursor() : ProgramPictures::multiDragCursor();
        const QImage arrow = expected.pixmap().toImage();
        // a.jpg selected; a press on b.jpg takes b.jpg alone, with Shift both.
        form.filtre_rep->setItemIndex(0);
        form.filtre_rep->setSelected(0, true);
        // Dropped on pane 2's list, where the drop's place is seen.
        QPoint dropAt;
        struct DropPlace : QObject {
            QPoint *place;
            explicit DropPlace(QPoint *p)
                : place(p)
            { }
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Drop)
                    *place = static_cast<QWidget *>(watched)->mapToGlobal(
                        static_cast<QDropEvent *>(event)->position().toPoint());
                return false;
            }
        } dropPlace(&dropAt);
        form.filtre_rep2->viewport()->installEventFilter(&dropPlace);

        // Pressed on b.jpg and held over pane 2's list.
        const QPoint from = rowCentre(*form.filtre_rep, QStringLiteral("b.jpg"));
        const QPoint to = centreOf(form.filtre_rep2);
        QStringList steps = moveTo(from);
        if (files > 1)
            steps << QStringLiteral("keydown") << QStringLiteral("shift");
        steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
              << QStringLiteral("0.2");
        if (files > 1)
            steps << QStringLiteral("keyup") << QStringLiteral("shift");
        for (int i = 1; i <= 6; ++i)
            steps << moveTo(from + (to - from) * i / 6);
        steps << moveTo(to + QPoint(3, 3));
        DragWatch drag(*form.filtre_rep);
        Input press(steps);
        std::unique_ptr<Input> release;
        ShownCursor shown;
        std::optional<QPoint> arrowAt;
        // Read while the drag runs, once the arrow shows (or after a long while); then the button is let go.
        QElapsedTimer held;
        WhenReady whileDragging(
            [&] {
                if (!drag.running() || !press.finished())
                    return false;
                if (!held.isValid())
                    held.start();
                shown = ShownCursor::now();
                arrowAt = placeOf(arrow, shown.picture);
                return arrowAt.has_value() || held.elapsed() > 10000;
            },
            [&] {
                release
                    = std::make_unique<Input>(QStringList {QStringLiteral("mouseup"), QStringLiteral("1")});
            });
        QTRY_VERIFY_WITH_TIMEOUT(drag.ended(), 30000);
        QVERIFY(release);
        QTRY_VERIFY_WITH_TIMEOUT(release->finished(), 10000);
        QVERIFY2(arrowAt, "the drag never showed its arrow");
        QCOMPARE(filesIn(w.drives.b).size(), 1 + files);

        // The drop's place is the pointer's, the cursor's hot spot; the tip stands there too. The
        // screen shows the cursor in device pixels, which the arrow's picture has as many of.
        const qreal ratio = expected.pixmap().devicePixelRatio();
        const QPoint pointer = device(dropAt);
        const QPoint tipOnScreen = pointer - shown.hotSpot + *arrowAt + expected.hotSpot() * ratio;
        QVERIFY2(tipOnScreen == pointer,
            qPrintable(QStringLiteral("dropped at %1,%2 while the arrow's tip pointed at %3,%4")
                           .arg(pointer.x())
                           .arg(pointer.y())
                           .arg(tipOnScreen.x())
                           .arg(tipOnScreen.y())));
    }

    // A key acts on its release only when the list took its press: Return that confirms a box,
    // or runs a menu item, comes up in the list and does nothing there.
    void returnThatConfirmedABoxDoesNothingInTheList()
    {
        Window w;
        TForm2 &form = *w.form;
        w.clickRow(QStringLiteral("a.jpg"));
        Releases releases(*form.filtre_rep);
        std::unique_ptr<Input> keys;
        WhenReady boxShown(
            [] {
                QWidget *box = QApplication::activeModalWidget();
                return box && box->isActiveWindow();
            },
            [&] { keys = std::make_unique<Input>(returnPressedAndLetGo() << thenShift()); });
        QTimer::singleShot(0, &form, [] { ErrorBox::show(QStringLiteral("Une erreur")); });
        QTRY_VERIFY_WITH_TIMEOUT(releases.shiftReleases > 0, 20000);
        QVERIFY(boxShown.done());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(releases.returnsActed, 0);
        QVERIFY(!w.viewShown());
    }

    void returnThatRanAMenuItemDoesNothingInTheList()
    {
        Window w;
        TForm2 &form = *w.form;
        w.clickRow(QStringLiteral("a.jpg"));
        Releases releases(*form.filtre_rep);
        // The list's menu from the keyboard; Delete, Move, then Copy runs.
        Input menuKey({QStringLiteral("key"), QStringLiteral("Menu")});
        std::unique_ptr<Input> keys;
        WhenReady menuShown([] { return QApplication::activePopupWidget() != nullptr; },
            [&] {
                keys = std::make_unique<Input>(QStringList {QStringLiteral("key"), QStringLiteral("Down"),
                                                   QStringLiteral("Down"), QStringLiteral("Down")}
                    << returnPressedAndLetGo() << thenShift());
            });
        QTRY_VERIFY_WITH_TIMEOUT(releases.shiftReleases > 0, 20000);
        QVERIFY(menuShown.done());
        QCOMPARE(filesIn(w.drives.b), QStringList({"a.jpg", "z.jpg"})); // Copy ran
        QCOMPARE(releases.returnsActed, 0);
        QVERIFY(!w.viewShown());
    }

    // Escape that closes the list's menu over the open view leaves the view open.
    void escapeThatClosedAMenuLeavesTheView()
    {
        Window w;
        TForm2 &form = *w.form;
        w.clickRow(QStringLiteral("a.jpg"));
        Input enter({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(w.viewShown(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(enter.finished(), 10000);
        Releases releases(*form.filtre_rep);
        Input menuKey({QStringLiteral("key"), QStringLiteral("Menu")});
        std::unique_ptr<Input> keys;
        WhenReady menuShown([] { return QApplication::activePopupWidget() != nullptr; },
            [&] {
                keys = std::make_unique<Input>(
                    QStringList {QStringLiteral("keydown"), QStringLiteral("Escape"), QStringLiteral("sleep"),
                        QStringLiteral("0.3"), QStringLiteral("keyup"), QStringLiteral("Escape")}
                    << thenShift());
            });
        QTRY_VERIFY_WITH_TIMEOUT(releases.shiftReleases > 0, 20000);
        QVERIFY(menuShown.done());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(w.viewShown());
        QVERIFY(form.enlargedView().inView(*form.Image1));
    }

    // A held Return repeats as pairs of release and press, not all of them flagged as repeats by
    // Qt: the view opens once, when the key comes up, and stays open.
    void heldReturnOpensTheViewOnce()
    {
        Window w;
        TForm2 &form = *w.form;
        w.clickRow(QStringLiteral("a.jpg"));
        Releases releases(*form.filtre_rep);
        Input held(QStringList {QStringLiteral("keydown"), QStringLiteral("Return"), QStringLiteral("sleep"),
                       QStringLiteral("2.5"), QStringLiteral("keyup"), QStringLiteral("Return")}
            << thenShift());
        QTRY_VERIFY_WITH_TIMEOUT(releases.shiftReleases > 0, 20000);
        QCOMPARE(releases.returnsActed, 1);
        QVERIFY(w.viewShown());
        QVERIFY(form.enlargedView().inView(*form.Image1));
    }

    void enterZoomPanEscape()
    {
        Window w;
        TForm2 &form = *w.form;
        // A click selects the picture's row and gives the list the keyboard.
        Input click(moveTo(rowCentre(*form.filtre_rep, QStringLiteral("wide.bmp")))
            << QStringLiteral("click") << QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(click.finished(), 10000);
        QTRY_COMPARE(form.filtre_rep->fileName(), w.drives.onA(QStringLiteral("wide.bmp")));
        QTRY_VERIFY(form.filtre_rep->hasFocus());

        Input enter({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(form.enlargedView().box() && form.enlargedView().box()->isVisible(), 10000);
        QVERIFY(form.enlargedView().inView(*form.Image1));
        QCOMPARE(form.Image1->size(), QSize(2400, 300));

        Input plus({QStringLiteral("key"), QStringLiteral("plus")});
        QTRY_COMPARE_WITH_TIMEOUT(form.Image1->size(), QSize(2520, 315), 10000);

        // Drag the picture to the left: the view scrolls right, by half the pointer's travel.
        const QPoint start = form.Image1->mapToGlobal(QPoint(600, 100));
        QStringList steps = moveTo(start);
        steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
              << QStringLiteral("0.2");
        for (int i = 1; i <= 5; ++i)
            steps << moveTo(start - QPoint(40 * i, 0));
        steps << QStringLiteral("mouseup") << QStringLiteral("1");
        Input pan(steps);
        QTRY_VERIFY_WITH_TIMEOUT(pan.finished(), 10000);
        // The picture follows the pointer at half its speed or less (it moves under the pointer too).
        QTRY_VERIFY(form.enlargedView().box()->horzPosition() >= 20);
        QVERIFY(form.enlargedView().box()->horzPosition() <= 100);
        QCOMPARE(form.enlargedView().box()->vertPosition(), 0);
        QVERIFY(
            !EnlargedView::handCursorShown(form.enlargedView().handCursor())); // released: the default again

        Input escape({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!form.enlargedView().box()->isVisible(), 10000);
        QCOMPARE(form.Image1->parentWidget(), form.Panel2);
    }

    // Out of the window, another program gets the files' addresses with Copy as the only action.
    void dragOutGivesTheAddressesForCopy()
    {
        Window w;
        TForm2 &form = *w.form;
        QProcess probe;
        probe.start(QStringLiteral(DROP_PROBE), QStringList());
        QVERIFY(probe.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(probe.canReadLine(), 15000);
        const QList<QByteArray> ready = probe.readLine().trimmed().split(' ');
        QCOMPARE(ready.value(0), QByteArray("ready"));
        const QPoint target(ready.value(1).toInt() + 150, ready.value(2).toInt() + 150);

        // a.jpg selected, then a Shift press on b.jpg takes both and drags them (Shift let go on the way).
        form.filtre_rep->setItemIndex(0);
        form.filtre_rep->setSelected(0, true);
        const QPoint b = rowCentre(*form.filtre_rep, QStringLiteral("b.jpg"));
        QStringList steps = moveTo(b);
        steps << QStringLiteral("keydown") << QStringLiteral("shift") << QStringLiteral("mousedown")
              << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2")
              << QStringLiteral("keyup") << QStringLiteral("shift");
        QStringList rest = dragSteps(b, target);
        rest.erase(rest.begin(), rest.begin() + 9); // the first move and the press are made above
        Input input(steps << rest);
        QTRY_VERIFY_WITH_TIMEOUT(probe.state() == QProcess::NotRunning, 20000);
        const QString report = QString::fromUtf8(probe.readAll());
        QVERIFY2(report.contains(QStringLiteral("possible copy\n")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("proposed copy\n")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("url ")
                     + QUrl::fromLocalFile(w.drives.onA(QStringLiteral("a.jpg"))).toString()),
            qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("url ")
                     + QUrl::fromLocalFile(w.drives.onA(QStringLiteral("b.jpg"))).toString()),
            qPrintable(report));
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 10000);
        // A copy for the other program: the files stay, and nothing happened in the window.
        QCOMPARE(filesIn(w.drives.a), QStringList({"a.jpg", "b.jpg", "wide.bmp"}));
        QCOMPARE(filesIn(w.drives.b), QStringList({"z.jpg"}));
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestDragDropX11)
#include "tst_dragdrop_x11.moc"
