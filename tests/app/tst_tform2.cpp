// The main window: every control of the layout under its name, the first
// start, the split of the centre column and the close.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/desktop/JobRunner.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <memory>
#include <sys/stat.h>

namespace {

// The width a check box or radio button leaves for its caption, beside its indicator.
int captionRoom(const QAbstractButton *button)
{
    // initFrom copies the button's rectangle, state and font metrics but not its text, so the
    // caption is set separately.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The indicator's size and spacing differ between the two kinds, so the style is asked for the
    // matching area. A button that is not a QRadioButton is measured as a check box.
    const QStyle::SubElement contents = qobject_cast<const QRadioButton *>(button)
        ? QStyle::SE_RadioButtonContents
        : QStyle::SE_CheckBoxContents;
    return button->style()->subElementRect(contents, &option, button).width();
}

// Pane 1 on drive A with a.bmp, b.bmp and c.bmp, pane 2 on drive B with z.bmp (or on A too).
struct FileWindow {
    TwoDrives drives;
    std::unique_ptr<TForm2> form;

    explicit FileWindow(bool bothOnA = false)
    {
        // Real pictures: a key that moves the selection loads the next one.
        for (const char *name : {"A/a.bmp", "A/b.bmp", "A/c.bmp", "B/z.bmp"})
            drives.dir.makeImage(QLatin1String(name), TestDir::pattern(8, 8));
        form = std::make_unique<TForm2>(drives.table);
        form->repert_list->setDirectory(drives.a);
        form->repert_list2->setDirectory(bothOnA ? drives.a : drives.b);
    }
};

// Another command's job, which runs until the test lets it go (when it goes at the latest).
class HeldJob {
public:
    explicit HeldJob(JobRunner &jobs)
    {
        jobs.start(JobKind::Copy, 1, [gate = m_gate](JobProgress &) { gate->acquire(); });
    }
    ~HeldJob() { letGo(); }
    void letGo()
    {
        if (!std::exchange(m_letGo, true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_letGo = false;
};

} // namespace

class TestTForm2 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlCarriesItsName()
    {
        TForm2 form;
        const char *names[] = {"Panel1", "Panel6", "Splitter1", "Panel20", "Splitter2", "Panel5", "Panel7",
            "lecteur", "BtnRacine", "BtnPrecRep", "OptionStretch", "RadioExt1", "repert_list", "Splitter4",
            "filtre_rep", "Panel2", "Image1", "Splitter3", "Panel3", "Image2", "Panel4", "Image3", "Warning",
            "Panel8", "lecteur2", "BtnRacine2", "BtnPrecRep2", "OptionStretch2", "RadioExt2", "repert_list2",
            "Splitter5", "filtre_rep2", "ListPath", "ListPath2"};
        // findChild searches the whole widget tree by object name, so a control may move to
        // another parent without failing here, but renaming it does. The name is passed as the
        // message to tell which one is absent.
        for (const char *name : names)
            QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
        QVERIFY(form.windowTitle().startsWith(QLatin1String("Brindlewick  1.03")));
        QCOMPARE(form.Warning->text(), QStringLiteral("Warning delete"));
        QVERIFY(form.Warning->isChecked());
        QCOMPARE(form.OptionStretch->text(), QStringLiteral("Stretch"));
        QVERIFY(!form.OptionStretch->isChecked());
        QCOMPARE(form.RadioExt1->itemIndex(), 0);
        QVERIFY(!form.ListPath->isVisible());
        QCOMPARE(form.Image3->toolTip(), QStringLiteral("Drag files for delete"));
    }

    void firstStartCompletesTheWindow()
    {
        TForm2 form;
        // Pane 2's buttons carry pane 1's glyphs; both pane paths end in a separator.
        QVERIFY(!form.BtnRacine2->icon().isNull());
        QVERIFY(!form.BtnPrecRep2->icon().isNull());
        QVERIFY(form.pane1().path().endsWith(QLatin1Char('/')));
        QVERIFY(form.pane2().path().endsWith(QLatin1Char('/')));
        QCOMPARE(form.ListPath->count(), form.lecteur->count() + 1);
        QCOMPARE(form.ListPath->itemText(0), QStringLiteral(" "));
        QVERIFY(!form.enlargedView().handCursor().pixmap().isNull());
        QCOMPARE(form.enlargedView().handCursor().hotSpot(), QPoint(0, 0));
    }

    void everyCaptionFitsItsControl()
    {
        TForm2 form;
        // isVisible is true only once the parents are shown as well, so without this the loop
        // would skip every button.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int checked = 0;
        const auto buttons = form.findChildren<QAbstractButton *>();
        for (const QAbstractButton *button : buttons) {
            if (button->text().isEmpty() || !button->isVisible())
                continue;
            // The full width of the caption in the button's own font, in pixels. Measuring with
            // that font lets the test catch a wider substitute font, which is why the message
            // gives the family.
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            const QString what = button->objectName() + QLatin1Char(' ') + button->text() + QLatin1Char(' ')
                + button->font().family() + QStringLiteral(": ") + QString::number(needed)
                + QStringLiteral(" > ") + QString::number(captionRoom(button));
            QVERIFY2(needed <= captionRoom(button), qPrintable(what));
            ++checked;
        }
        // Guards against a loop that passes because it skipped the buttons: 2 + 1 + 10 = 13
        // captions must have been measured.
        QCOMPARE(checked, 2 + 1 + 2 * 5); // Stretch twice, Warning, the two extension choices
        QVERIFY(form.Warning->isVisible());

        for (TPopupMenu *menu : {form.PopupMenu1, form.PopupMenu2}) {
            // The menu is never opened here, so its style and font have to be applied by hand
            // before its entries are measured.
            menu->ensurePolished();
            const auto items = menu->items();
            for (const TMenuItem *item : items) {
                if (!item->isVisible())
                    continue; // shown only while the enlarged view is open
                if (item->isSeparator()) {
                    // A separator is a line, with no "-" drawn on it.
                    QVERIFY2(item->text().isEmpty(), qPrintable(item->name()));
                    continue;
                }
                const int needed = menu->fontMetrics().horizontalAdvance(item->caption());
                // actionGeometry takes a non-const action although it only reads it, hence the
                // cast.
                QVERIFY2(needed <= menu->actionGeometry(const_cast<TMenuItem *>(item)).width(),
                    qPrintable(item->name()));
            }
        }
    }

    void startInAFolderThatCannotBeRead()
    {
        if (NobodyRun::isRoot()) {
            NobodyRun::verifyAsNobody({QStringLiteral("startInAFolderThatCannotBeRead")});
            return;
        }
        TwoDrives drives;
        const QString locked = drives.dir.makeDir(QStringLiteral("A/locked"));
        drives.dir.makeDir(QStringLiteral("A/locked/inner"));
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0300), 0);
        // Readable again when the case ends, a failed check included, so that its folder goes.
        const auto unlock = qScopeGuard([&locked] { ::chmod(QFile::encodeName(locked).constData(), 0700); });
        drives.table.current().set(locked);
        {
            const auto boxes = ModalAnswerer::pressButton(QStringLiteral("OK"), 3);
            TForm2 form(drives.table);
            // One box says why, and the window opens where the program was started.
            QCOMPARE(boxes->answered(), 1);
            QVERIFY2(boxes->seenTexts().first().contains(locked), qPrintable(boxes->seenTexts().first()));
            QCOMPARE(form.repert_list->directory(), locked);
            QVERIFY(form.pane1().path().endsWith(QLatin1Char('/')));
            QCOMPARE(form.ListPath->count(), form.lecteur->count() + 1);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(boxes->answered(), 1);

            // Both panes can leave it.
            form.BtnRacineClick();
            QCOMPARE(form.repert_list->directory(), drives.a);
            QCOMPARE(form.pane1().path(), drives.a + QLatin1Char('/'));
            form.repert_list2->setDirectory(drives.b);
            QCOMPARE(form.pane2().path(), drives.b + QLatin1Char('/'));
            // Going back there reports it again, and the pane stays.
            QVERIFY_THROWS_EXCEPTION(EInOutError, form.repert_list->setDirectory(locked));
            QCOMPARE(form.repert_list->directory(), drives.a);
        }
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0700), 0);
    }

    void designBounds()
    {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(628, 439));
    }

    // Every key that deletes, pressed while another command's job runs, gets the answer at once,
    // and nothing is deleted once that job has ended, whatever the user then selects.
    void deleteKeysDuringAJobAreRefusedAtOnce_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Delete") << int(Qt::NoModifier);
        QTest::newRow("Shift+Delete") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Delete") << int(Qt::ControlModifier);
    }

    void deleteKeysDuringAJobAreRefusedAtOnce()
    {
        QFETCH(int, modifiers);
        FileWindow window;
        TForm2 &form = *window.form;
        form.Warning->setChecked(false);
        FileLists::select(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        HeldJob job(form.jobs());
        const auto boxes = ModalAnswerer::pressButton(QStringLiteral("OK"), 2);
        QTest::keyClick(form.filtre_rep, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(boxes->answered(), 1);
        QVERIFY(form.jobs().busy());
        QVERIFY2(boxes->seenTexts().first().startsWith(QStringLiteral("Une autre opération est en cours")),
            qPrintable(boxes->seenTexts().first()));
        // The user goes on to the next file, and the job ends.
        QTest::keyClick(form.filtre_rep, Qt::Key_Down);
        QCOMPARE(FileLists::selectedItems(*form.filtre_rep), QStringList {QStringLiteral("b.bmp")});
        job.letGo();
        QVERIFY(JobWait::ended(form));
        QTest::qWait(0); // a box the job's end would show is answered on this turn
        QCOMPARE(boxes->answered(), 1);
        QCOMPARE(TestFiles::filesIn(window.drives.a), (QStringList {"a.bmp", "b.bmp", "c.bmp"}));
    }

    // Delete reads the other pane's list again when both panes show one folder at its end: the
    // other pane may have come to this folder, or left it, while the user answered.
    void deleteDecidesTheSameFolderAtItsEnd_data()
    {
        QTest::addColumn<bool>("startsOnOneFolder");
        QTest::newRow("pane 2 comes to the folder") << false;
        QTest::newRow("pane 2 leaves the folder") << true;
    }

    void deleteDecidesTheSameFolderAtItsEnd()
    {
        QFETCH(bool, startsOnOneFolder);
        FileWindow window(startsOnOneFolder);
        TForm2 &form = *window.form;
        form.Warning->setChecked(true);
        FileLists::select(*form.filtre_rep, {QStringLiteral("a.bmp")}, QStringLiteral("a.bmp"));
        // While the warning box asks, the user takes pane 2 to the other folder and selects there.
        const QString otherFolder = startsOnOneFolder ? window.drives.b : window.drives.a;
        const QString chosen = startsOnOneFolder ? QStringLiteral("z.bmp") : QStringLiteral("c.bmp");
        const ModalAnswerer answer([&](QWidget *box) {
            form.repert_list2->setDirectory(otherFolder);
            FileLists::select(*form.filtre_rep2, {chosen}, chosen);
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        form.effecer1Click();
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answer.answered(), 1);
        QVERIFY(!QFile::exists(window.drives.onA(QStringLiteral("a.bmp"))));
        if (startsOnOneFolder) {
            // Not read again: what the user selected there stays selected.
            QCOMPARE(FileLists::items(*form.filtre_rep2), QStringList {QStringLiteral("z.bmp")});
            QCOMPARE(FileLists::selectedItems(*form.filtre_rep2), QStringList {chosen});
        } else {
            // Read again: the deleted file has gone from it too.
            QCOMPARE(FileLists::items(*form.filtre_rep2), (QStringList {"b.bmp", "c.bmp"}));
            QVERIFY(FileLists::selectedItems(*form.filtre_rep2).isEmpty());
        }
    }

    void centreColumnSplitsInHalf()
    {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.Panel20->height(), 439);
        // Half the column less 23, in whole numbers: 439 / 2 = 219, and 219 - 23 = 196.
        QTRY_COMPARE(form.Panel2->height(), 196);

        // A drag of Splitter3 is overridden by the next resize.
        form.Splitter3->setSizes({60, 300});
        // setSizes takes effect at once, so no waiting is needed, unlike after a window resize.
        QCOMPARE(form.Panel2->height(), 60);
        // Only the height changes, by 62, so the new split can come from nothing else.
        form.resize(628, 501);
        QTRY_COMPARE(form.Panel20->height(), 501);
        // 501 / 2 = 250, less 23 gives 227. A split that kept the dragged 60, or scaled it with
        // the window, would fail here.
        QTRY_COMPARE(form.Panel2->height(), 501 / 2 - 23);
    }

    // At the design size every column has its design width, and so do the picture frames between
    // them: nothing inside a column may hold it wider.
    void columnsTakeTheirDesignWidths()
    {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.Panel6->width(), 214);
        QCOMPARE(form.Panel5->width(), 215);
        QCOMPARE(form.Panel20->width(), 193);
        QCOMPARE(form.Panel2->width(), 191);
        QCOMPARE(form.Panel3->width(), 191);
        QCOMPARE(form.Panel4->width(), 191);
        QCOMPARE(form.Panel7->width(), 212);
        QCOMPARE(form.Panel8->width(), 213);
        QCOMPARE(form.repert_list->width(), 212);
        QCOMPARE(form.filtre_rep2->width(), 213);
    }
};

BRINDLEWICK_TEST_MAIN(TestTForm2)
#include "tst_tform2.moc"
