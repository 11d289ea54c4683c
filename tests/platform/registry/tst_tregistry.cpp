/*
 * Checks a settings store with the registry's sections, values and errors, kept in a QSettings
 * configuration file. Before each test init() makes an empty folder and points QSettings at it, so
 * the store and the raw file helpers meet at the same file. Tests either write through TRegistry
 * and look at the file with QSettings, or put raw text in the file and read it through TRegistry.
 * Where writes must fail or be cut off, the writer runs in a child process and the parent then
 * checks what the file still holds.
 */
#include "platform/registry/TRegistry.h"
#include "platform/sysutils/Exceptions.h"
#include "tests/support/NobodyRun.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The last two parts are the organisation and the application, which become the folder and the
// file name in configFile().
const QString keyPath = QStringLiteral("SOFTWARE\\KESTRAVOLN\\BRINDLEWICK");
}

// The helpers come first, in a plain private section, because QtTest would run them as tests if
// they were slots.
class TestTRegistry : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can replace the folder for each test, which also deletes the
    // previous one.
    std::unique_ptr<TestDir> m_dir;

    // The path follows QSettings' own rule for the native user scope on Unix: the organisation as
    // folder, the application as file name, with ".conf" at the end.
    QString configFile() const { return m_dir->path(QStringLiteral("KESTRAVOLN/BRINDLEWICK.conf")); }
    // Puts bytes in the file without going through TRegistry, for contents that it would never
    // write itself. Tests call it before they open the key.
    void writeConfig(const QByteArray &contents)
    {
        m_dir->makeFile(QStringLiteral("KESTRAVOLN/BRINDLEWICK.conf"), contents);
    }
    // A failure is thrown because QVERIFY returns without a value and so cannot be used in a
    // function that returns one. It also works inside the child processes.
    static TRegistry opened()
    {
        TRegistry registry;
        if (!registry.openKey(keyPath, true))
            throw std::runtime_error("cannot open the settings key");
        return registry;
    }
    // Gives the message of the error raised by reading a value of WINDOW, or an empty string when
    // the read succeeds. A read that quietly fell back to "default" therefore fails the caller's
    // comparison too.
    static QString readTypeError(const QString &name)
    {
        try {
            opened().readString(QStringLiteral("WINDOW"), name, QStringLiteral("default"));
        } catch (const ERegistryException &e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a store of its own, so no value leaks from one test into the next.
        m_dir = std::make_unique<TestDir>();
        // setPath() has no effect on QSettings objects that already exist, so it has to come
        // before a test opens the key.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    }

    void storesUnderTheOrganisationAndApplication()
    {
        TRegistry registry = opened();
        // The registry stays open while the file is checked, so the write must reach the disk at
        // once and not wait for closeKey().
        registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("D"));
        QVERIFY(QFile::exists(configFile()));
        QSettings raw(configFile(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("CHEMIN/lecteur1")), QVariant(QStringLiteral("D")));
    }

    void openWithoutCreateNeedsAnExistingKey()
    {
        TRegistry registry;
        // The folder is new and empty, so there is nothing to open, and the refused call must
        // leave the registry closed.
        QVERIFY(!registry.openKey(keyPath, false));
        QVERIFY(!registry.isOpen());
        QVERIFY(registry.openKey(keyPath, true));
        // A value is stored before the key is closed; reopening without the create flag then finds
        // it.
        registry.writeBool(QStringLiteral("PREFERENCE"), QStringLiteral("warningdelete"), true);
        registry.closeKey();
        QVERIFY(registry.openKey(keyPath, false));
        // One part after SOFTWARE cannot name both an organisation and an application, so the path
        // is refused even with the create flag set.
        QVERIFY(!registry.openKey(QStringLiteral("SOFTWARE\\ONLYONE"), true));
    }

    // Writes in an inner block and reads with a second registry, so nothing can come from the
    // first object's own state.
    void roundTrip()
    {
        {
            TRegistry registry = opened();
            // The comma is the point here: QSettings reads an unquoted comma as a list separator,
            // so the text must be stored in a way that brings it back as one string, accents
            // included.
            registry.writeString(
                QStringLiteral("CHEMIN"), QStringLiteral("repertoire1"), QStringLiteral("/home/x, y/Été"));
            registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("empty"), QString());
            registry.writeInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceNormPosL"), -4);
            registry.writeInteger(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir1"), 194);
            registry.writeBool(QStringLiteral("PREFERENCE"), QStringLiteral("warningdelete"), false);
            registry.closeKey();
        }
        TRegistry registry = opened();
        QCOMPARE(registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("repertoire1"), QString()),
            QStringLiteral("/home/x, y/Été"));
        // A stored empty text is a value, so the default "d" must not take its place.
        QCOMPARE(registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("empty"), QStringLiteral("d")),
            QString());
        QCOMPARE(registry.readInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceNormPosL"), 0), -4);
        QCOMPARE(registry.readInteger(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir1"), 0), 194);
        // The default is the opposite of the stored flag, so a fallback to the default would show.
        QCOMPARE(
            registry.readBool(QStringLiteral("PREFERENCE"), QStringLiteral("warningdelete"), true), false);
        // Numbers and flags are stored as their text.
        QSettings raw(configFile(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("WINDOW/PlaceNormPosL")), QVariant(QStringLiteral("-4")));
        QCOMPARE(raw.value(QStringLiteral("PREFERENCE/warningdelete")), QVariant(QStringLiteral("0")));
    }

    // A missing value in a section that exists, and a value in a section that does not, both give
    // the caller's default without an error.
    void absentValuesGiveTheDefault()
    {
        TRegistry registry = opened();
        registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("C"));
        QCOMPARE(
            registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur2"), QStringLiteral("c")),
            QStringLiteral("c"));
        // The value name exists, but under CHEMIN: the section is part of the lookup.
        QCOMPARE(registry.readString(
                     QStringLiteral("NOSECTION"), QStringLiteral("lecteur1"), QStringLiteral("c:\\")),
            QStringLiteral("c:\\"));
        QCOMPARE(registry.readInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceShowCmd"), 1), 1);
        QCOMPARE(
            registry.readBool(QStringLiteral("PREFERENCE"), QStringLiteral("warningdelete"), true), true);
    }

    // No call creates a section by itself: it exists once a value has been written in it, and
    // writing one section does not bring others into being.
    void sectionIsCreatedByItsFirstValue()
    {
        TRegistry registry = opened();
        QVERIFY(!registry.sectionExists(QStringLiteral("PREFERENCE")));
        registry.writeInteger(QStringLiteral("PREFERENCE"), QStringLiteral("Extention1"), 2);
        QVERIFY(registry.sectionExists(QStringLiteral("PREFERENCE")));
        QVERIFY(registry.valueExists(QStringLiteral("PREFERENCE"), QStringLiteral("Extention1")));
        QVERIFY(!registry.sectionExists(QStringLiteral("WINDOW")));
    }

    // Rows expecting 77 hold text that must be refused, since numberText() passes 77 as the
    // default. The whole text has to be a number: spaces around it or letters after it are not
    // skipped.
    void numberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "194" << 194;
        QTest::newRow("negative") << "-4" << -4;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("hex lower") << "0x80" << 128;
        QTest::newRow("hex upper prefix") << "0X1f" << 31;
        // Hexadecimal text gives the 32 bits of the int, so eight F digits are -1 and not an
        // overflow. One more digit, as in the next row, is too long and gives the default.
        QTest::newRow("hex all bits") << "0xFFFFFFFF" << -1;
        QTest::newRow("hex too long") << "0x1FFFFFFFF" << 77;
        QTest::newRow("prefix alone") << "0x" << 77;
        QTest::newRow("hex bad digit") << "0x8g" << 77;
        QTest::newRow("trailing letters") << "12abc" << 77;
        QTest::newRow("leading space") << " 7" << 77;
        QTest::newRow("trailing space") << "7 " << 77;
        QTest::newRow("empty") << "" << 77;
        QTest::newRow("sign alone") << "-" << 77;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // The constant 2147483648 does not fit an int, so the value is written as a long long and
        // then converted.
        QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
        // One more than the largest int: it must give the default and not wrap round to a negative
        // number.
        QTest::newRow("overflow") << "2147483648" << 77;
        QTest::newRow("long overflow") << "99999999999999999999" << 77;
    }

    void numberText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        TRegistry registry = opened();
        // Written as text, so that readInteger() meets exactly the characters of the row.
        registry.writeString(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir1"), text);
        QCOMPARE(
            registry.readInteger(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir1"), 77), expected);
    }

    // In the rows with a number the default is the opposite of the expected flag, so falling back
    // to it cannot pass. Text that is no number appears with both defaults, to show that the
    // default decides.
    void flagText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << "1" << false << true;
        QTest::newRow("zero") << "0" << true << false;
        // As in C, zero is false and other numbers are true, negative ones included.
        QTest::newRow("any other number") << "-3" << false << true;
        QTest::newRow("not a number, default true") << "yes" << true << true;
        QTest::newRow("not a number, default false") << "yes" << false << false;
    }

    void flagText()
    {
        QFETCH(QString, text);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        TRegistry registry = opened();
        registry.writeString(QStringLiteral("PREFERENCE"), QStringLiteral("warningdelete"), text);
        QCOMPARE(
            registry.readBool(QStringLiteral("PREFERENCE"), QStringLiteral("warningdelete"), defaultValue),
            expected);
    }

    // Each line uses QSettings' own notation for a value that is not a plain string. The doubled
    // backslashes put the escapes themselves into the file, where QSettings decodes them.
    void valueOfAnotherTypeIsAnError_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("number") << QByteArray("PlaceShowCmd=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)");
        // Without quotes the comma makes this a list of two strings and not the text "1, 2".
        QTest::newRow("list") << QByteArray("PlaceShowCmd=1, 2");
        QTest::newRow("bytes") << QByteArray("PlaceShowCmd=@ByteArray(3)");
        QTest::newRow("rectangle") << QByteArray("PlaceShowCmd=@Rect(0 0 10 10)");
        // The name is present but its value is an invalid variant; this must raise the error and
        // not count as absent.
        QTest::newRow("invalid") << QByteArray("PlaceShowCmd=@Invalid()");
    }

    void valueOfAnotherTypeIsAnError()
    {
        QFETCH(QByteArray, line);
        // PlaceFlags is a well-formed neighbour in the same section, used at the end to show that
        // one wrong value does not spoil the others.
        writeConfig("[WINDOW]\nPlaceFlags=0\n" + line + "\n");
        QCOMPARE(readTypeError(QStringLiteral("PlaceShowCmd")),
            QStringLiteral("Type de données incorrect pour 'PlaceShowCmd'"));
        // Numbers read through the same rule, so they raise the same error.
        QVERIFY_THROWS_EXCEPTION(ERegistryException,
            opened().readInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceShowCmd"), 1));
        // The stored 0 differs from the default 5, so the value was really read.
        QCOMPARE(opened().readInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceFlags"), 5), 0);
    }

    void numberWrittenByAnotherProgramIsAnError()
    {
        {
            // The inner block destroys this object, which writes its pending changes, before the
            // registry reads.
            QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAVOLN"),
                QStringLiteral("BRINDLEWICK"));
            // setValue() is given an int, whereas writeInteger() stores the number as text. The
            // reader must refuse it although its value would be usable.
            raw.setValue(QStringLiteral("WINDOW/PlaceShowCmd"), 3);
        }
        QCOMPARE(readTypeError(QStringLiteral("PlaceShowCmd")),
            QStringLiteral("Type de données incorrect pour 'PlaceShowCmd'"));
    }

    // Text is cut at its first zero character: "/home", zero, "/garbage" reads as "/home". The
    // file holds one value in the @String notation and one in quotes, so both ways of writing it
    // are covered.
    void textEndsAtItsFirstZero()
    {
        writeConfig("[CHEMIN]\nrepertoire1=@String(/home\\0/garbage)\nlecteur1=\"D\\0\"\n");
        TRegistry registry = opened();
        QCOMPARE(registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("repertoire1"), QString()),
            QStringLiteral("/home"));
        QCOMPARE(registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QString()),
            QStringLiteral("D"));
    }

    // These contents are empty, cut short or no settings at all; none may stop the key from
    // opening.
    void damagedFileStartsWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut inside a section name") << QByteArray("[PREFER");
        QTest::newRow("cut inside a value") << QByteArray("[PREFERENCE]\nheightdir1=@Variant(\\0\\0\\0");
        // The literal is split after the first byte because a hexadecimal escape takes all the hex
        // digits that follow, and the E of "ELF" is one.
        static const char binary[] = "\x7f"
                                     "ELF\x02\x01\x01\0\0\xff\xfe[[[\n=\n\x01\x02";
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end; the 1 taken off is the terminator.
        QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1);
        QTest::newRow("unterminated quote") << QByteArray("[PREFERENCE]\nheightdir1=\"12\n");
    }

    void damagedFileStartsWithDefaults()
    {
        QFETCH(QByteArray, contents);
        writeConfig(contents);
        TRegistry registry = opened();
        // The damaged rows name heightdir1, while heightdir2 is asked for, so the default is due
        // in every row.
        QCOMPARE(registry.readInteger(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir2"), 194), 194);
        QCOMPARE(
            registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("c")),
            QStringLiteral("c"));
        // The next store replaces the damaged file with one that reads back.
        registry.writeInteger(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir2"), 150);
        registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("D"));
        QSettings raw(configFile(), QSettings::IniFormat);
        // A fresh reader must parse the new file without a format error, which shows that no
        // damaged text is left in it.
        QCOMPARE(raw.status(), QSettings::NoError);
        QCOMPARE(opened().readInteger(QStringLiteral("PREFERENCE"), QStringLiteral("heightdir2"), 0), 150);
        QCOMPARE(opened().readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QString()),
            QStringLiteral("D"));
    }

    // The child tries two writes in a folder it may not change, one to a section that exists and
    // one to a new section, because each has its own error message. The parent then checks that
    // the file holds what it held before.
    void unwritableFolderIsAnError()
    {
        // Root ignores permissions: the writer then runs in a child that gives them up.
        QVERIFY(QFile::setPermissions(m_dir->path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        // The folder and the file are made first, while writing is still allowed; the permissions
        // are taken away only afterwards.
        const QString folder = m_dir->makeDir(QStringLiteral("KESTRAVOLN"));
        writeConfig("[CHEMIN]\nlecteur1=C\n");
        // The child is neither owner nor in the group, so the permissions for others let it read
        // the file.
        QFile::setPermissions(configFile(), QFile::ReadOwner | QFile::ReadOther);
        QVERIFY(QFile::setPermissions(
            folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        // The lambda's result is the child's status, which is how its checks reach the parent: 0
        // when all of them held.
        const int status = NobodyRun::runInChild([] {
            TRegistry registry = opened();
            // Counts the errors with the expected message. A write that succeeds, or fails with
            // another text, leaves it below 2.
            int failures = 0;
            try {
                registry.writeString(
                    QStringLiteral("CHEMIN"), QStringLiteral("lecteur2"), QStringLiteral("D"));
            } catch (const ERegistryException &e) {
                // CHEMIN is already in the file, so the error names the value.
                failures += e.message() == QStringLiteral("Erreur à définition des données pour 'lecteur2'");
            }
            try {
                registry.writeInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceFlags"), 0);
            } catch (const ERegistryException &e) {
                // WINDOW is not in the file, so the same failure is reported as a section that
                // could not be created.
                failures += e.message() == QStringLiteral("Erreur de création de la clé WINDOW");
            }
            // Nothing of the failed writes shows to later readers in this process either.
            const bool clean = !registry.valueExists(QStringLiteral("CHEMIN"), QStringLiteral("lecteur2"))
                && !registry.sectionExists(QStringLiteral("WINDOW"))
                && registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), {})
                    == QStringLiteral("C");
            return failures == 2 && clean ? 0 : 1;
        });
        // Write permission comes back before the first check that can leave the test, so that the
        // folder can be deleted.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(status, 0);
        // The earlier value is still there, and nothing of the failed writes.
        QCOMPARE(QFile(configFile()).exists(), true);
        QSettings raw(configFile(), QSettings::IniFormat);
        QCOMPARE(raw.allKeys(), QStringList {QStringLiteral("CHEMIN/lecteur1")});
    }

    // Between beginUpdate() and endUpdate() writes are held back, then stored together, and values
    // of other sections are kept.
    void updateWritesEveryValueAtTheEnd()
    {
        writeConfig("[OTHER]\nkept=1\n");
        TRegistry registry = opened();
        registry.beginUpdate();
        registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("D"));
        registry.writeInteger(QStringLiteral("WINDOW"), QStringLiteral("PlaceFlags"), 2);
        // The same value is written twice within the update, first D and then E; the later one
        // must win.
        registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("E"));
        {
            // A separate reader in the middle of the update sees only what was there before it.
            QSettings raw(configFile(), QSettings::IniFormat);
            QCOMPARE(raw.allKeys(), QStringList {QStringLiteral("OTHER/kept")});
        }
        registry.endUpdate();
        QSettings raw(configFile(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("CHEMIN/lecteur1")), QVariant(QStringLiteral("E")));
        QCOMPARE(raw.value(QStringLiteral("WINDOW/PlaceFlags")), QVariant(QStringLiteral("2")));
        QCOMPARE(raw.value(QStringLiteral("OTHER/kept")), QVariant(QStringLiteral("1")));
        // After the update, writes reach the file one by one again.
        registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur2"), QStringLiteral("F"));
        QSettings again(configFile(), QSettings::IniFormat);
        QCOMPARE(again.value(QStringLiteral("CHEMIN/lecteur2")), QVariant(QStringLiteral("F")));
    }

    // The update writes CHEMIN first, so its state decides the message: a section that is missing
    // gives the creation error, one that is present gives the error naming the value.
    void failedUpdateReportsItsFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::newRow("first section new")
            << QByteArray("[OTHER]\nkept=1\n") << QStringLiteral("Erreur de création de la clé CHEMIN");
        QTest::newRow("first section there") << QByteArray(
            "[CHEMIN]\nlecteur1=C\n") << QStringLiteral("Erreur à définition des données pour 'lecteur1'");
    }

    void failedUpdateReportsItsFirstWrite()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        // Root ignores permissions: the update then runs in a child that gives them up.
        QVERIFY(QFile::setPermissions(m_dir->path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const QString folder = m_dir->makeDir(QStringLiteral("KESTRAVOLN"));
        writeConfig(contents);
        QFile::setPermissions(configFile(), QFile::ReadOwner | QFile::ReadOther);
        QVERIFY(QFile::setPermissions(
            folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        // A guard is used because a failed check returns early, and the folder must be writable
        // again before it can be deleted.
        const auto reopen = qScopeGuard([&folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const int status = NobodyRun::runInChild([&message] {
            TRegistry registry = opened();
            // This is C in one row and empty in the other, so it is kept for the comparison after
            // the failed update.
            const QString lecteur1
                = registry.readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), {});
            registry.beginUpdate();
            registry.writeString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), QStringLiteral("D"));
            // This write cannot be stored either, but the message expected is that of the first.
            registry.writeString(QStringLiteral("WINDOW"), QStringLiteral("PlaceFlags"), QStringLiteral("2"));
            QString raised;
            try {
                // Only this call is inside the try block: the writes before it are expected to be
                // accepted without an error.
                registry.endUpdate();
            } catch (const ERegistryException &e) {
                raised = e.message();
            }
            // The status tells the failures apart: 1 for the wrong message, 2 for values left over
            // from the update.
            if (raised != message)
                return 1;
            // Nothing of the failed update shows to later readers of this process.
            TRegistry reader = opened();
            const bool clean
                = reader.readString(QStringLiteral("CHEMIN"), QStringLiteral("lecteur1"), {}) == lecteur1
                && !reader.valueExists(QStringLiteral("WINDOW"), QStringLiteral("PlaceFlags"));
            return clean ? 0 : 2;
        });
        QCOMPARE(status, 0);
        QFile back(configFile());
        QVERIFY(back.open(QIODevice::ReadOnly));
        // Compared byte by byte, so even a rewrite with the same values in another layout would
        // fail.
        QCOMPARE(back.readAll(), contents);
    }

    // A child stores values without pause until it is killed, 25 times over; after each kill the
    // values stored beforehand must all still be there. The pipe tells the parent how many stores
    // the child has finished.
    void killedWriterNeverLosesEarlierValues()
    {
        TRegistry registry = opened();
        // Nineteen values, v0 to v18, each equal to its own number, so the right answer is known
        // without keeping a copy.
        for (int i = 0; i < 19; ++i)
            registry.writeInteger(QStringLiteral("PREFERENCE"), QStringLiteral("v%1").arg(i), i);
        for (int round = 0; round < 25; ++round) {
            int progress[2];
            QCOMPARE(pipe(progress), 0);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            // The child never leaves this block: it loops until it is killed or calls _exit().
            // Otherwise it would go on running the parent's tests.
            if (child == 0) {
                close(progress[0]);
                TRegistry writer = opened();
                for (int n = 0;; ++n) {
                    // The ten names w0 to w9 are used over and over, so the file stops growing
                    // while its contents keep changing.
                    writer.writeInteger(QStringLiteral("WINDOW"), QStringLiteral("w%1").arg(n % 10), n);
                    const char tick = 1;
                    // The byte is sent after the store, so each one read by the parent stands for
                    // a finished write. _exit() skips the exit handlers inherited from the parent.
                    if (write(progress[1], &tick, 1) != 1)
                        _exit(1);
                }
            }
            // With its own copy of the write end open, the parent would wait for ever on a child
            // that had died, since read() would never see the end of the pipe.
            close(progress[1]);
            // Let the writer store a varying number of times before the kill lands mid-store.
            char tick;
            // Waits for round % 5 + 1 stores, so between 1 and 5: round 7 gives 7 % 5 = 2 and
            // waits for 3.
            for (int seen = 0; seen <= round % 5; ++seen)
                QCOMPARE(read(progress[0], &tick, 1), ssize_t(1));
            kill(child, SIGKILL);
            int status = 0;
            // Waiting removes the dead child from the process table and makes sure it has stopped
            // before the file is read.
            waitpid(child, &status, 0);
            close(progress[0]);
            // The child must have died from the signal; an exit of its own would mean that the
            // kill did not interrupt a working writer.
            QVERIFY(WIFSIGNALED(status));
            TRegistry reader = opened();
            // The default -1 is not among the stored numbers 0 to 18, so a lost value cannot pass
            // for a kept one.
            for (int i = 0; i < 19; ++i)
                QCOMPARE(
                    reader.readInteger(QStringLiteral("PREFERENCE"), QStringLiteral("v%1").arg(i), -1), i);
        }
    }
};

BRINDLEWICK_TEST_MAIN(TestTRegistry)
#include "tst_tregistry.moc"
