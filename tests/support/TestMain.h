#pragma once

// The main() of every test suite: a private HOME and XDG folders, the offscreen
// platform and the program's French platform texts, then QTest::qExec.

#include <QApplication>
#include <QTest>

namespace TestMain {
// Points HOME and the XDG folders at a fresh temporary folder; call before QApplication.
void prepareEnvironment();
// Settings, translations and test mode once the application exists.
void prepareApplication(QApplication &app);
// Folder of the public test pictures beside the checkout (empty when missing).
QString sharedCorpus();
} // namespace TestMain

#define BRINDLEWICK_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        TestMain::prepareEnvironment();                                                                      \
        QApplication app(argc, argv);                                                                        \
        TestMain::prepareApplication(app);                                                                   \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
