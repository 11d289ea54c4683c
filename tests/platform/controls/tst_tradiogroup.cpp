// The radio group: which item an index selects, when the click event runs, and
// how a failure of the event travels.

#include "platform/controls/TRadioGroup.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/TestMain.h"

#include <QRadioButton>
#include <QTest>
#include <memory>
#include <utility>

// Works on a group that init builds anew for each test: five items in five columns, nothing
// selected, and m_clicks counting the click events. Tests that need another listener swap it in
// through onClick.
class TestTRadioGroup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TRadioGroup> m_group;
    int m_clicks = 0;

    // Counts among the group's child buttons in the order findChildren gives them, so i is the
    // item's index only while the buttons are created in item order and none from an earlier list
    // remain.
    QRadioButton *button(int i) const { return m_group->findChildren<QRadioButton *>().at(i); }
    // Reads the state from the buttons themselves, so that a test can compare what is shown with
    // what itemIndex reports. Gives -1 when none is checked.
    int checkedButton() const
    {
        const QList<QRadioButton *> buttons = m_group->findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons.at(i)->isChecked())
                return i;
        return -1;
    }

    // The one listener of the test, in place of the one init connects.
    template<class F> void onClick(F &&listener)
    {
        // Drops the counter that init connected. Left in place, it would add to a listener that
        // counts for itself, and one click would give 2.
        QObject::disconnect(m_group.get(), &TRadioGroup::itemClicked, nullptr, nullptr);
        QObject::connect(m_group.get(), &TRadioGroup::itemClicked, std::forward<F>(listener));
    }

private Q_SLOTS:
    void init()
    {
        m_group = std::make_unique<TRadioGroup>();
        m_group->setColumns(5);
        m_group->setItems({"*.*", "JPG", "BMP", "GIF", "ICO"});
        m_clicks = 0;
        onClick([this] { ++m_clicks; });
    }

    void cleanup() { m_group.reset(); }

    void startsWithNothingSelected()
    {
        QCOMPARE(m_group->itemIndex(), -1);
        QCOMPARE(checkedButton(), -1);
        QCOMPARE(m_group->findChildren<QRadioButton *>().size(), 5);
    }

    // The index is brought into range before it is compared with the held one: 7 among five items
    // becomes 4, which runs the event from 0 but not from 4. Any negative index becomes -1, and
    // clearing the selection runs no event.
    void setItemIndex_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("clicks");
        QTest::newRow("negative selects nothing") << 0 << -1 << -1 << 0;
        QTest::newRow("negative from nothing") << -1 << -5 << -1 << 0;
        QTest::newRow("first from nothing") << -1 << 0 << 0 << 1;
        QTest::newRow("same index") << 2 << 2 << 2 << 0;
        QTest::newRow("last") << 0 << 4 << 4 << 1;
        QTest::newRow("above last selects last") << 0 << 7 << 4 << 1;
        QTest::newRow("above last when last held") << 4 << 7 << 4 << 0;
    }

    void setItemIndex()
    {
        QFETCH(int, start);
        QFETCH(int, index);
        QFETCH(int, expected);
        QFETCH(int, clicks);
        m_group->setItemIndex(start);
        // Selecting the start item may itself have run the event, as going from -1 to 0 does, so
        // counting begins here.
        m_clicks = 0;
        m_group->setItemIndex(index);
        QCOMPARE(m_group->itemIndex(), expected);
        QCOMPARE(checkedButton(), expected);
        QCOMPARE(m_clicks, clicks);
    }

    void clickEventSeesTheNewIndex()
    {
        // Neither an index nor the -1 of an empty selection, so a listener that never ran cannot
        // pass for one that did.
        int seen = -2;
        onClick([&] { seen = m_group->itemIndex(); });
        m_group->setItemIndex(3);
        QCOMPARE(seen, 3);
    }

    // The program relies on a failing handler stopping the caller.
    void programFailureReachesCaller()
    {
        onClick([] { throw EInOutError(QStringLiteral("refused"), 5); });
        QVERIFY_THROWS_EXCEPTION(EInOutError, m_group->setItemIndex(1));
        // The selection is made before the event runs and is not taken back when the handler
        // throws.
        QCOMPARE(m_group->itemIndex(), 1);
    }

    void userClickRunsClickOnce()
    {
        m_group->setItemIndex(0);
        m_group->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_group.get()));
        m_clicks = 0;
        QTest::mouseClick(button(2), Qt::LeftButton);
        QCOMPARE(m_group->itemIndex(), 2);
        QCOMPARE(m_clicks, 1);
        // Clicking the held item again changes nothing.
        QTest::mouseClick(button(2), Qt::LeftButton);
        QCOMPARE(m_clicks, 1);
        QVERIFY(button(2)->isChecked());
    }

    // A user's click is an entry from Qt: the failure stays inside (a silent abort shows no box).
    void userClickFailureIsGuarded()
    {
        m_group->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_group.get()));
        onClick([this] {
            ++m_clicks;
            throw EAbort(QString());
        });
        // Unlike setItemIndex above, the click returns normally although the handler throws. The
        // count of 1 proves that the handler ran, and the new selection stays.
        QTest::mouseClick(button(1), Qt::LeftButton);
        QCOMPARE(m_clicks, 1);
        QCOMPARE(m_group->itemIndex(), 1);
    }

    void newItemsDropAnIndexBeyondThem()
    {
        m_group->setItemIndex(4);
        m_group->setItems({"A", "B"});
        // An index that the new list no longer holds is dropped, not moved to the last item.
        // Asking for 9 afterwards does select the last one, index 1 of two.
        QCOMPARE(m_group->itemIndex(), -1);
        m_group->setItemIndex(9);
        QCOMPARE(m_group->itemIndex(), 1);
        QVERIFY(button(1)->isChecked());
    }

    void columnsFillTopToBottom()
    {
        m_group->setColumns(2);
        m_group->show();
        // The buttons' positions are compared once the window is on screen, when the layout has
        // placed them. With three rows, item 3 opens the second column, level with item 0.
        QVERIFY(QTest::qWaitForWindowExposed(m_group.get()));
        // Five items in two columns: three in the first, two in the second.
        QCOMPARE(button(1)->x(), button(0)->x());
        QCOMPARE(button(2)->x(), button(0)->x());
        QVERIFY(button(3)->x() > button(0)->x());
        QCOMPARE(button(3)->y(), button(0)->y());
    }
};

BRINDLEWICK_TEST_MAIN(TestTRadioGroup)
#include "tst_tradiogroup.moc"
