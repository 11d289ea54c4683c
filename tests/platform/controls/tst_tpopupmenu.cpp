/*
 * Checks the numbers that stand for shortcuts and the popup menu that answers to them, from plain
 * conversions up to a menu open on screen. Each menu test builds its own LoggedMenu, whose opening
 * rule and item handlers append to one log, so the order of the log is the order in which control
 * passed. Keys reach the menu in two ways: press hands an event straight to isShortCut, while
 * popup opens the menu and a timer armed beforehand picks an item or closes it. A handler's
 * exception goes back to the caller on the first way and ends in an error box on the second.
 */
#include "platform/controls/ShortCut.h"
#include "platform/controls/TMenuItem.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"

#include <QKeyEvent>
#include <QTimer>
#include <utility>

class TestTPopupMenu : public QObject {
    Q_OBJECT

private:
    // A menu like a pane's: a few items, one hidden, one disabled, each logging its click.
    struct LoggedMenu {
        TPopupMenu menu {QStringLiteral("PopupMenu1")};
        QStringList log;
        LoggedMenu()
        {
            // The rule is connected here like any other, so a test that calls onPopup replaces it
            // and must log "popup" itself if it wants that entry.
            onPopup([this] { log << QStringLiteral("popup"); });
            add(QStringLiteral("effecer1"), QStringLiteral("Delete"), 46);
            add(QStringLiteral("Copier1"), QStringLiteral("Copy"), ShortCut::Ctrl | 'C');
            // Added directly rather than through add: the separator has neither a shortcut nor a
            // logging handler, yet it counts among the menu's items.
            menu.addItem(QStringLiteral("N3"), QStringLiteral("-"));
            add(QStringLiteral("print21"), QStringLiteral("Print Form"), ShortCut::Ctrl | 'P')
                ->setVisible(false);
            add(QStringLiteral("Printimage1"), QStringLiteral("Print image"), ShortCut::Ctrl | 'I')
                ->setEnabled(false);
            add(QStringLiteral("Update2"), QStringLiteral("Update"), 116);
        }
        // The menu's one opening rule, in place of the one the constructor connects.
        template<class F> void onPopup(F &&rule)
        {
            // The null receiver and null slot drop whatever is connected to the signal. Without
            // this, the constructor's rule would still run and put its own "popup" in the log.
            QObject::disconnect(&menu, &TPopupMenu::opening, nullptr, nullptr);
            QObject::connect(&menu, &TPopupMenu::opening, std::forward<F>(rule));
        }
        // Swaps the item's logging handler for one that throws. The item's name then never reaches
        // the log, which holds "popup" at most.
        void failOnClick(const QString &name)
        {
            TMenuItem *item = menu.item(name);
            QObject::disconnect(item, &TMenuItem::clicked, nullptr, nullptr);
            QObject::connect(item, &TMenuItem::clicked,
                [] { throw EFCreateError(QStringLiteral("Ne peut créer le fichier /x")); });
        }
        // Returns the new item so that the constructor can hide or disable it in the same
        // statement. The handler copies the name, since it runs long after this call has ended.
        TMenuItem *add(const QString &name, const QString &caption, int shortCut)
        {
            return menu.addItem(name, caption, shortCut, [this, name] { log << name; });
        }
    };

    // Calls the lookup directly instead of sending the event to the widget, so the test sees both
    // the answer (was the key taken) and any exception a handler throws.
    static bool press(TPopupMenu &menu, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return menu.isShortCut(&event);
    }

private Q_SLOTS:
    // A shortcut is a key code with modifier bits added: 16384 for Ctrl, 8192 for Shift, 32768 for
    // Alt. So 16451 is 16384 + 67, Ctrl with 'C'. The text names the modifiers in a fixed order,
    // Maj, Ctrl, Alt, and is empty for 0 and for a code without a name.
    void shortCutText_data()
    {
        QTest::addColumn<int>("shortCut");
        QTest::addColumn<QString>("text");
        QTest::newRow("Delete") << 46 << "Suppr";
        QTest::newRow("Ctrl+C") << 16451 << "Ctrl+C";
        QTest::newRow("Ctrl+V") << 16470 << "Ctrl+V";
        QTest::newRow("F5") << 116 << "F5";
        QTest::newRow("F12") << 123 << "F12";
        QTest::newRow("Shift+Insert") << (8192 | 45) << "Maj+Inser";
        QTest::newRow("Alt+Home") << (32768 | 36) << "Alt+Début";
        QTest::newRow("Ctrl+Shift+Alt order") << (16384 | 8192 | 32768 | 'A') << "Maj+Ctrl+Alt+A";
        QTest::newRow("Escape") << 27 << "Échap";
        QTest::newRow("Enter") << 13 << "Entrée";
        QTest::newRow("Backspace") << 8 << "Retour arrière";
        QTest::newRow("digit") << int('5') << "5";
        QTest::newRow("keypad digit") << 101 << "Num+5";
        QTest::newRow("none") << 0 << "";
        QTest::newRow("unknown key") << 255 << "";
    }

    void shortCutText()
    {
        QFETCH(int, shortCut);
        QFETCH(QString, text);
        QCOMPARE(ShortCut::toText(shortCut), text);
    }

    // The keypad modifier changes the value of digits and signs, but not of arrows or Enter:
    // Qt::Key_7 gives 103 with it and 55 without, while Left stays 37. A modifier key pressed
    // alone gives 0, no shortcut at all.
    void keyEventValue_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("value");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 46;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 16451;
        QTest::newRow("C") << int(Qt::Key_C) << 0 << 67;
        QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << (8192 | 65);
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << (32768 | 115);
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << 107;
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 109;
        QTest::newRow("keypad 7") << int(Qt::Key_7) << int(Qt::KeypadModifier) << 103;
        QTest::newRow("keypad arrow") << int(Qt::Key_Left) << int(Qt::KeypadModifier) << 37;
        QTest::newRow("digit") << int(Qt::Key_7) << 0 << 55;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << 34;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << 45;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 32;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 27;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 9;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << 8;
        QTest::newRow("Control alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 0;
    }

    void keyEventValue()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, value);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(ShortCut::fromKeyEvent(&event), value);
    }

    void itemShowsCaptionAndFrenchShortCut()
    {
        LoggedMenu m;
        TMenuItem *item = m.menu.item(QStringLiteral("effecer1"));
        QVERIFY(item);
        QCOMPARE(item->caption(), QStringLiteral("Delete"));
        // The shortcut's French name follows the caption after a tab, which Qt's menus draw as a
        // separate column. A new caption must keep that part.
        QCOMPARE(item->text(), QStringLiteral("Delete\tSuppr"));
        QCOMPARE(m.menu.item(QStringLiteral("Copier1"))->text(), QStringLiteral("Copy\tCtrl+C"));
        item->setCaption(QStringLiteral("Convert JPG/BMP"));
        QCOMPARE(item->text(), QStringLiteral("Convert JPG/BMP\tSuppr"));
        QCOMPARE(m.menu.item(QStringLiteral("N3"))->isSeparator(), true);
        // Qt must not run the shortcut on its own: the menu's lookup does.
        QVERIFY(item->shortcut().isEmpty());
        // The separator, the hidden item and the disabled one are counted too.
        QCOMPARE(m.menu.items().size(), 6);
    }

    // Hiding an item leaves its shortcut working, disabling it does not. The disabled item's key
    // is still taken and still runs the opening rule; just the item's handler stays silent.
    void shortCutRunsOpeningRuleThenItem_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << QStringList {"popup", "effecer1"};
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier)
                                << QStringList {"popup", "Copier1"};
        QTest::newRow("hidden item") << int(Qt::Key_P) << int(Qt::ControlModifier)
                                     << QStringList {"popup", "print21"};
        QTest::newRow("disabled item") << int(Qt::Key_I) << int(Qt::ControlModifier) << QStringList {"popup"};
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << QStringList {"popup", "Update2"};
    }

    void shortCutRunsOpeningRuleThenItem()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, log);
        LoggedMenu m;
        QVERIFY(press(m.menu, key, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(m.log, log);
        QVERIFY(!m.menu.isVisible());
    }

    // Modifiers must match exactly: Ctrl+Shift+C is 16384 + 8192 + 67 = 24643, which is not Copy's
    // 16451. Ctrl alone gives 0, which must not match the separator added without a shortcut. With
    // no match the opening rule does not run either.
    void keyWithoutItemIsNotTaken_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("C without Ctrl") << int(Qt::Key_C) << 0;
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier);
        QTest::newRow("Down") << int(Qt::Key_Down) << 0;
    }

    void keyWithoutItemIsNotTaken()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        LoggedMenu m;
        QVERIFY(!press(m.menu, key, Qt::KeyboardModifiers(modifiers)));
        QVERIFY(m.log.isEmpty());
    }

    void openingRuleCanHideTheItemThatThenRuns()
    {
        LoggedMenu m;
        TMenuItem *copy = m.menu.item(QStringLiteral("Copier1"));
        m.onPopup([&] { copy->setVisible(false); });
        QVERIFY(press(m.menu, Qt::Key_C, Qt::ControlModifier));
        // No "popup" here because the replacing rule logs nothing; that it ran shows in the item
        // being hidden afterwards.
        QCOMPARE(m.log, QStringList {"Copier1"});
        QVERIFY(!copy->isVisible());
    }

    void handlerFailureReachesTheCaller()
    {
        LoggedMenu m;
        m.failOnClick(QStringLiteral("Copier1"));
        QVERIFY_THROWS_EXCEPTION(EFCreateError, press(m.menu, Qt::Key_C, Qt::ControlModifier));
        // The rule had already run when the handler threw, so its entry stays in the log.
        QCOMPARE(m.log, QStringList {"popup"});
    }

    void popupRunsRuleBeforeShowingThenChosenItem()
    {
        LoggedMenu m;
        // Starts true so that a rule that never runs fails the check below.
        bool visibleDuringRule = true;
        m.onPopup([&] {
            visibleDuringRule = m.menu.isVisible();
            m.log << QStringLiteral("popup");
        });
        // Must be armed before popup: the log is checked right after that call, which therefore
        // has to last until the menu has closed.
        chooseFromOpenMenu(QStringLiteral("Copier1"));
        m.menu.popup(QPoint(10, 10));
        QVERIFY(!visibleDuringRule);
        QCOMPARE(m.log, (QStringList {"popup", "Copier1"}));
    }

    void popupClosedWithoutChoiceRunsNothing()
    {
        LoggedMenu m;
        // Queued before popup opens the menu, so it runs from the event loop that serves the open
        // menu.
        QTimer::singleShot(0, &m.menu, [&] {
            QTRY_VERIFY(m.menu.isVisible());
            m.menu.close();
        });
        m.menu.popup(QPoint(10, 10));
        QCOMPARE(m.log, QStringList {"popup"});
    }

    void popupShowsHandlerFailureInTheErrorBox()
    {
        LoggedMenu m;
        m.failOnClick(QStringLiteral("Copier1"));
        chooseFromOpenMenu(QStringLiteral("Copier1"));
        // Also armed before popup, as the error box opens and must be answered before that call
        // returns. The box shows the exception's message with a full stop added.
        std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressButton(QStringLiteral("OK")));
        m.menu.popup(QPoint(10, 10));
        QCOMPARE(answer->answered(), 1);
        QCOMPARE(answer->seenTexts(), QStringList {"Ne peut créer le fichier /x."});
    }

private:
    // Picks `name` in the next menu that opens, by keyboard as a user would.
    void chooseFromOpenMenu(const QString &name)
    {
        // Polls every 10 ms, since the menu is not open yet when this is called. The lambda holds
        // copies of the timer and the name because it outlives this call.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, name] {
            auto *open = qobject_cast<TPopupMenu *>(QApplication::activePopupWidget());
            if (!open || !open->isVisible())
                return;
            // Stopped before the key is sent, so that a nested event loop, such as the error
            // box's, cannot fire it a second time. deleteLater is needed because the timer is
            // still emitting its own signal here.
            timer->stop();
            timer->deleteLater();
            open->setActiveAction(open->item(name));
            QTest::keyClick(open, Qt::Key_Return);
        });
        timer->start(10);
    }
};

BRINDLEWICK_TEST_MAIN(TestTPopupMenu)
#include "tst_tpopupmenu.moc"
