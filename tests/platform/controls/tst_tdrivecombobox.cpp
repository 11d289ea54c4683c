// The drive selector over test folders standing in for drives, linked to a real folder list.

#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

class TestTDriveComboBox : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDir> m_dir;
    QString m_rootA;
    QString m_rootB;
    QString m_missing; // a drive that is listed but cannot be entered
    QStringList m_events;
    std::unique_ptr<Drives> m_drives;

    struct Chain {
        explicit Chain(Drives &drives)
            : combo(std::make_unique<TDriveComboBox>(drives))
            , list(std::make_unique<TDirectoryListBox>(drives))
        { }
        std::unique_ptr<TDriveComboBox> combo;
        std::unique_ptr<TDirectoryListBox> list;
    };

    // A selector driving a folder list, both recording their change events with the list's folder.
    std::unique_ptr<Chain> makeChain()
    {
        auto chain = std::make_unique<Chain>(*m_drives);
        chain->combo->setDirList(chain->list.get());
        chain->list->setDriveCombo(chain->combo.get());
        TDirectoryListBox *list = chain->list.get();
        connect(chain->combo.get(), &TDriveComboBox::driveChanged, this,
            [this, list] { m_events << "combo " + list->directory(); });
        connect(chain->list.get(), &TDirectoryListBox::folderChanged, this,
            [this, list] { m_events << "list " + list->directory(); });
        return chain;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        m_rootA = m_dir->makeDir(QStringLiteral("driveA"));
        m_rootB = m_dir->makeDir(QStringLiteral("driveB"));
        m_missing = m_dir->path(QStringLiteral("driveC"));
        m_drives = std::make_unique<Drives>(
            QList<DriveInfo> {DriveInfo {m_rootA, QStringLiteral("system"), DriveKind::Fixed},
                DriveInfo {m_rootB, {}, DriveKind::Removable},
                DriveInfo {m_missing, QStringLiteral("disc"), DriveKind::CDRom}});
        m_drives->current().set(m_rootA);
        m_events.clear();
    }

    void cleanup()
    {
        m_drives.reset();
        m_dir.reset();
    }

    void listsTheDrives()
    {
        TDriveComboBox combo(*m_drives);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), m_rootA + " [SYSTEM]");
        QCOMPARE(combo.itemText(1), m_rootB);
        QCOMPARE(combo.itemText(2), m_missing + " [DISC]");
        QCOMPARE(combo.itemRoot(1), m_rootB);
        for (int i = 0; i < combo.count(); ++i)
            QCOMPARE(combo.itemIcon(i).pixmap(16, 16).size(), QSize(16, 16));
        // It starts on the drive of the process's current folder.
        QCOMPARE(combo.drive(), m_rootA);
        QCOMPARE(combo.itemIndex(), 0);
    }

    void followsTheDriveList()
    {
        m_drives->current().set(m_rootB);
        TDriveComboBox combo(*m_drives);
        QCOMPARE(combo.itemIndex(), 1);
        const QString extra = m_dir->makeDir(QStringLiteral("a-first"));
        m_drives->setList({DriveInfo {extra, {}, DriveKind::RamDisk},
            DriveInfo {m_rootA, {}, DriveKind::Fixed}, DriveInfo {m_rootB, {}, DriveKind::Network}});
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.drive(), m_rootB);
        QCOMPARE(combo.itemIndex(), 2);
        // A drive that goes away stays held, with no item selected.
        m_drives->setList({DriveInfo {m_rootA, {}, DriveKind::Fixed}});
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.drive(), m_rootB);
        QCOMPARE(combo.itemIndex(), -1);
    }

    void sameDriveDoesNothing()
    {
        const auto chain = makeChain();
        chain->combo->setDrive(m_rootA);
        QCOMPARE(m_events, QStringList());
    }

    void newDriveTellsTheListThenChanges()
    {
        const QString photos = m_dir->makeDir(QStringLiteral("driveB/Photos"));
        const auto chain = makeChain();
        chain->combo->setDrive(m_rootB);
        QCOMPARE(m_events, (QStringList {"list " + m_rootB, "combo " + m_rootB}));
        QCOMPARE(chain->combo->drive(), m_rootB);
        QCOMPARE(chain->combo->itemIndex(), 1);
        QCOMPARE(m_drives->current().get(), m_rootB);

        // Back on a drive, the list returns to the folder the drive was left on.
        chain->list->setDirectory(photos);
        chain->combo->setDrive(m_rootA);
        m_events.clear();
        chain->combo->setDrive(m_rootB);
        QCOMPARE(m_events, (QStringList {"list " + photos, "combo " + photos}));
    }

    void failingDrivePropagates()
    {
        const auto chain = makeChain();
        QVERIFY_THROWS_EXCEPTION(EInOutError, chain->combo->setDrive(m_missing));
        QCOMPARE(m_events, QStringList());
        QCOMPARE(chain->combo->drive(), m_missing);
        QCOMPARE(chain->combo->itemIndex(), 2);
        QCOMPARE(chain->list->directory(), m_rootA);
        // Holding it already, the selector does not try again.
        chain->combo->setDrive(m_missing);
        QCOMPARE(m_events, QStringList());
    }

    // The list asks the selector for another drive: the selector's change event runs in
    // between, the list builds and reports once, for the folder asked.
    void folderOnAnotherDriveGoesThroughTheSelector()
    {
        const QString x = m_dir->makeDir(QStringLiteral("driveB/X"));
        const auto chain = makeChain();
        chain->list->setDirectory(x);
        QCOMPARE(m_events, (QStringList {"combo " + m_rootB, "list " + x}));
        QCOMPARE(chain->combo->drive(), m_rootB);
        QCOMPARE(chain->list->itemText(0), m_rootB);
    }

    void userPick()
    {
        const auto chain = makeChain();
        chain->combo->show();
        QVERIFY(QTest::qWaitForWindowExposed(chain->combo.get()));
        m_events.clear();
        QTest::keyClick(chain->combo.get(), Qt::Key_Down);
        QCOMPARE(m_events, (QStringList {"list " + m_rootB, "combo " + m_rootB}));

        // A drive that is not ready: the error box, and the selector stays on the pick.
        m_events.clear();
        std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::pressButton(QStringLiteral("OK")));
        QTest::keyClick(chain->combo.get(), Qt::Key_Down);
        QTRY_COMPARE(answerer->answered(), 1);
        QVERIFY(answerer->seenTexts().value(0).contains(m_missing));
        QCOMPARE(m_events, QStringList());
        QCOMPARE(chain->combo->drive(), m_missing);
        QCOMPARE(chain->list->directory(), m_rootB);
    }

    void firstShowAndFocusEvents()
    {
        TDriveComboBox combo(*m_drives);
        int changes = 0;
        int enters = 0;
        connect(&combo, &TDriveComboBox::driveChanged, this, [&] { ++changes; });
        connect(&combo, &TDriveComboBox::entered, this, [&] { ++enters; });
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QCOMPARE(changes, 1);
        combo.hide();
        combo.show();
        QCOMPARE(changes, 1);
        // The focus that a window's activation gives its only control does not come from another
        // control of the window: no entry (the entry from another control is a pane suite's case).
        combo.activateWindow();
        combo.setFocus();
        QTRY_VERIFY(combo.hasFocus() || QApplication::focusWidget() == nullptr);
        QTest::qWait(0); // runs what the focus change queued, so an entry would be counted
        QCOMPARE(enters, 0);
    }
};

BRINDLEWICK_TEST_MAIN(TestTDriveComboBox)
#include "tst_tdrivecombobox.moc"
