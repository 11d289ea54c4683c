// The guard of every entry point from Qt: whatever the program's code throws ends in one error
// box with a clear message, a silent abort in none, and nothing crosses the guard.

#include "platform/desktop/ErrorBox.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <functional>
#include <new>
#include <stdexcept>

namespace {

// Something a library may throw that is no standard exception.
struct ForeignFailure {
    int code;
};

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFailureReachesTheBox_data()
    {
        QTest::addColumn<std::function<void()>>("failing");
        QTest::addColumn<QString>("shown"); // empty: no box
        QTest::newRow("the program's error") << std::function<void()>([] {
            throw EFOpenError(QStringLiteral("Le dossier /x ne peut pas être lu"));
        }) << QStringLiteral("Le dossier /x ne peut pas être lu.");
        QTest::newRow("no memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                   << QStringLiteral("Mémoire insuffisante.");
        QTest::newRow("a standard exception")
            << std::function<void()>([] { throw std::runtime_error("disque plein"); })
            << QStringLiteral("disque plein.");
        QTest::newRow("something else")
            << std::function<void()>([] { throw ForeignFailure {7}; })
            << QStringLiteral("Erreur inattendue : l'opération n'a pas pu aboutir.");
        QTest::newRow("a plain value") << std::function<void()>(
            [] { throw 42; }) << QStringLiteral("Erreur inattendue : l'opération n'a pas pu aboutir.");
        QTest::newRow("a silent abort")
            << std::function<void()>([] { throw EAbort(QStringLiteral("silent")); }) << QString();
    }

    void everyFailureReachesTheBox()
    {
        QFETCH(std::function<void()>, failing);
        QFETCH(QString, shown);
        const auto boxes = ModalAnswerer::pressButton(QStringLiteral("OK"), 2);
        bool crossed = false;
        try {
            guarded(failing);
        } catch (...) {
            crossed = true;
        }
        QVERIFY(!crossed);
        QCOMPARE(boxes->seenTexts(), shown.isEmpty() ? QStringList() : QStringList {shown});
    }
};

BRINDLEWICK_TEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
