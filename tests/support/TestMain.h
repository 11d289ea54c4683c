#pragma once

// The main() of every test suite: a private HOME and XDG folders, the offscreen
// platform and the program's French platform texts, then QTest::qExec.

#include "tests/support/RealDisplay.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace TestMain {
// Points HOME and the XDG folders at a fresh temporary folder, and the CUPS library at a print
// server that does not exist; call before QApplication and before anything asks for printers.
void prepareEnvironment();
// The printing part of prepareEnvironment, for the private `home`.
void preparePrinting(const QByteArray &home);
// Settings, translations and test mode once the application exists.
void prepareApplication(QApplication &app);
// Folder of the public test pictures kept in the repository, with their MANIFEST.tsv.
QString pictureCorpus();

// The seed of a kill loop's random moments: BRINDLEWICK_KILL_SEED when it is set, else a new
// one; printed either way, so that a failing run can be repeated.
quint32 killSeed();
// A helper process that a test starts from its own binary ("<binary> --child <name>"), such
// as a writer it kills at random moments. It is not a test case, so it never shows in a
// suite's results; a static Child object registers it.
class Child {
public:
    using Entry = int (*)();
    Child(const char *name, Entry entry);
};

// The arguments that start the child `name` of this binary.
QStringList childArguments(const char *name);

// Runs the child asked for on the command line and returns its exit status; -1 when this
// run is the suite itself.
int runChild(int argc, char **argv);

} // namespace TestMain

#define BRINDLEWICK_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        TestMain::prepareEnvironment();                                                                      \
        QApplication app(argc, argv);                                                                        \
        TestMain::prepareApplication(app);                                                                   \
        if (const int childStatus = TestMain::runChild(argc, argv); childStatus >= 0)                        \
            return childStatus;                                                                              \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

// The main() of a suite that needs a real X server (window-manager frames, drags between
// programs, real pointer input): it starts a private Xvfb with openbox first.
#define BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        TestMain::prepareEnvironment();                                                                      \
        RealDisplay display;                                                                                 \
        if (!display.ready()) {                                                                              \
            std::fprintf(stderr, "no real display: %s\n", qPrintable(display.failure()));                    \
            return 1;                                                                                        \
        }                                                                                                    \
        QApplication app(argc, argv);                                                                        \
        TestMain::prepareApplication(app);                                                                   \
        if (const int childStatus = TestMain::runChild(argc, argv); childStatus >= 0)                        \
            return childStatus;                                                                              \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
