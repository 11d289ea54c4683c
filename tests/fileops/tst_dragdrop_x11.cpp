// Drags, drops and keys with real input on a private X server, as a user makes
// them: the pointer and the keyboard are driven by xdotool from outside the
// program, the drags go through the X drag protocol. Its main() starts a private X server.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"
#include "tools/EnlargedView.h"

#include <QCheckBox>
#include <QFrame>
#include <QProcess>
#include <QtTest>
#include <memory>

namespace {

using namespace TestFiles;

// Runs xdotool with `steps` while the program's event loop goes on (a drag runs its own loop).
class Input {
public:
    explicit Input(const QStringList &steps) { m_process.start(QStringLiteral("xdotool"), steps); }
    bool finished()
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

QStringList moveTo(const QPoint &global)
{
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
        QStringLiteral("sleep"), QStringLiteral("0.15")};
}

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

QPoint rowCentre(TFileListBox &list, const QString &name)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i) == name)
            return list.viewport()->mapToGlobal(list.visualRect(list.model()->index(i, 0)).center());
    return {};
}

QPoint centreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

struct Window {
    TwoDrives drives;
    std::unique_ptr<TForm2> form;

    Window()
    {
        // Real pictures: a press selects, and the selection is shown.
        drives.dir.makeImage(QStringLiteral("A/a.jpg"), TestDir::pattern(40, 30));
        drives.dir.makeImage(QStringLiteral("A/b.jpg"), TestDir::pattern(30, 40));
        drives.dir.makeImage(QStringLiteral("A/wide.bmp"), TestDir::pattern(2400, 300));
        drives.dir.makeImage(QStringLiteral("B/z.jpg"), TestDir::pattern(20, 20));
        form = std::make_unique<TForm2>();
        form->setGeometry(40, 40, 760, 560);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        form->repert_list->setDirectory(drives.a);
        form->repert_list2->setDirectory(drives.b);
        QTest::qWait(200); // the window manager settles the frame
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

    // A drag begun on pane 1's picture drags pane 1's list: its selection is copied.
    void dragFromThePictureToTheOtherList()
    {
        Window w;
        TForm2 &form = *w.form;
        form.filtre_rep->setItemIndex(0);
        form.filtre_rep->setSelected(0, true);
        form.filtre_rep->OnChange();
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
        Input input(dragSteps(rowCentre(*form.filtre_rep, QStringLiteral("b.jpg")), centreOf(form.Panel3)));
        QTRY_VERIFY_WITH_TIMEOUT(input.finished(), 15000);
        QTest::qWait(300);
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
        QTRY_VERIFY_WITH_TIMEOUT(form.ViewBox && form.ViewBox->isVisible(), 10000);
        QVERIFY(EnlargedView::inView(form, *form.Image1));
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
        QTRY_VERIFY(form.ViewBox->horzPosition() >= 20);
        QVERIFY(form.ViewBox->horzPosition() <= 100);
        QCOMPARE(form.ViewBox->vertPosition(), 0);
        QVERIFY(!EnlargedView::handCursorShown(form.HandCursor)); // released: the default again

        Input escape({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!form.ViewBox->isVisible(), 10000);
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
