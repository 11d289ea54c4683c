// The main window: every control of the layout under its name, the first
// start, the split of the centre column and the close.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/sysutils/CurrentFolder.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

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
        QVERIFY(form.PanePath1.endsWith(QLatin1Char('/')));
        QVERIFY(form.PanePath2.endsWith(QLatin1Char('/')));
        QCOMPARE(form.ListPath->count(), form.lecteur->count() + 1);
        QCOMPARE(form.ListPath->itemText(0), QStringLiteral(" "));
        QVERIFY(!form.HandCursor.pixmap().isNull());
        QCOMPARE(form.HandCursor.hotSpot(), QPoint(0, 0));
    }

    void designBounds()
    {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(628, 439));
    }

    void centreColumnSplitsInHalf()
    {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.Panel20->height(), 439);
        QTRY_COMPARE(form.Panel2->height(), 196);

        // A drag of Splitter3 is overridden by the next resize.
        form.Splitter3->setSizes({60, 300});
        QCOMPARE(form.Panel2->height(), 60);
        form.resize(628, 501);
        QTRY_COMPARE(form.Panel20->height(), 501);
        QTRY_COMPARE(form.Panel2->height(), 501 / 2 - 23);
    }
};

BRINDLEWICK_TEST_MAIN(TestTForm2)
#include "tst_tform2.moc"
