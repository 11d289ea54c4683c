/*
 * Drives the modal OK/Annuler warning as a user would. Because warningOkCancel returns its answer
 * only once the box is gone, each test sets up a ModalAnswerer before the call; its callback
 * presses a button, closes the box or reads its look. The test then compares the returned bool:
 * true for OK, false for Annuler, closing and Escape.
 */
#include "platform/dialogs/MessageBoxes.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"

#include <QMessageBox>
#include <QPushButton>

class TestMessageBoxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void warningAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::newRow("OK") << "OK" << true;
        QTest::newRow("Annuler") << "Annuler" << false;
    }

    void warningAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, result);
        std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressButton(button));
        QCOMPARE(MessageBoxes::warningOkCancel(QStringLiteral("delete \r\r/tmp/a.bmp ?")), result);
        QCOMPARE(answer->answered(), 1);
        QCOMPARE(answer->seenTitles(), QStringList {"Avertissement"});
        // The carriage returns break the line as the program's texts expect: "delete ", an empty line, the
        // name.
        QCOMPARE(answer->seenTexts(), QStringList {"delete \n\n/tmp/a.bmp ?"});
    }

    void boxLooksLikeTheHostWarning()
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        Qt::TextFormat format = Qt::AutoText;
        // The captured locals are declared before the answerer, so they outlive it and still hold
        // what it saw once the box has closed.
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            icon = box->icon();
            format = box->textFormat();
            const auto all = box->buttons();
            for (QAbstractButton *button : all)
                buttons << button->text().remove(QLatin1Char('&'));
            // The default button is clicked rather than OK by name, so the true expected below
            // also shows that OK is the default.
            box->defaultButton()->click();
        }));
        QCOMPARE(MessageBoxes::warningOkCancel(QStringLiteral("<b>x</b>")), true);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(format, Qt::PlainText);
        buttons.sort();
        QCOMPARE(buttons, (QStringList {"Annuler", "OK"}));
    }

    void closingIsCancel()
    {
        // QMessageBox accepts a close or Escape only when it has an escape button, a part Annuler
        // plays here.
        std::unique_ptr<ModalAnswerer> answer(new ModalAnswerer([](QWidget *modal) { modal->close(); }));
        QCOMPARE(MessageBoxes::warningOkCancel(QStringLiteral("delete \r\r/tmp/a.bmp ?")), false);
        QCOMPARE(answer->answered(), 1);
    }

    void escapeIsCancel()
    {
        std::unique_ptr<ModalAnswerer> answer(
            new ModalAnswerer([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); }));
        QCOMPARE(MessageBoxes::warningOkCancel(QStringLiteral("x")), false);
    }
};

BRINDLEWICK_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
