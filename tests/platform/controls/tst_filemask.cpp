// The file list's mask: the program's wildcard matching without regard to case,
// and the order of the names.

#include "platform/controls/FileMask.h"
#include "platform/controls/FileNameList.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TFileListModel.h"
#include "tests/support/TestMain.h"

#include <QTest>

// Checks the file list's mask matching and its name order on plain strings, with no file made on
// disk. Each test slot is paired with a _data slot that fills a table; Qt Test runs the slot once
// for each row, and QFETCH picks up the row's values by column name and type. The mask test
// compares one yes or no answer. The sort test puts the same names through two separate sorts, one
// on UTF-8 bytes and one on strings, and holds both to one expected list, so a change to either
// order must be made in both.
class TestFileMask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        // Taken from the list box itself, so the rows using it fail if its default picture types
        // lose or gain one named here.
        const QString pictures = TFileListBox::defaultMask();
        QTest::newRow("JPG takes lower case") << "*.JPG"
                                              << "a.jpg" << true;
        QTest::newRow("JPG takes upper case") << "*.JPG"
                                              << "c.JPG" << true;
        QTest::newRow("JPG refuses jpeg") << "*.JPG"
                                          << "b.jpeg" << false;
        // A pattern has to reach the end of the name: ".jpg" is found here, but ".txt" is left
        // over.
        QTest::newRow("JPG refuses a longer tail") << "*.JPG"
                                                   << "a.jpg.txt" << false;
        // A star may stand for nothing at all.
        QTest::newRow("JPG takes a bare extension") << "*.JPG"
                                                    << ".jpg" << true;
        QTest::newRow("picture mask takes jpeg") << pictures << "b.JpEg" << true;
        QTest::newRow("picture mask takes gif") << pictures << "anim.gif" << true;
        QTest::newRow("picture mask takes ico") << pictures << "x.Ico" << true;
        QTest::newRow("picture mask takes heic") << pictures << "IMG_0001.HEIC" << true;
        QTest::newRow("picture mask refuses dng") << pictures << "shot.dng" << false;
        QTest::newRow("picture mask refuses no extension") << pictures << "bmp" << false;
        QTest::newRow("list takes the second") << "*.txt;*.BMP"
                                               << "a.bmp" << true;
        QTest::newRow("list with empty parts") << ";;*.BMP;"
                                               << "a.bmp" << true;
        QTest::newRow("list refuses other") << "*.txt;*.BMP"
                                            << "a.gif" << false;
        QTest::newRow("star dot star takes any") << "*.*"
                                                 << "readme.md" << true;
        // A final ".*" also accepts a name without any dot, so "*.*" takes every name and
        // "photo.*" takes "PHOTO".
        QTest::newRow("star dot star takes no dot") << "*.*"
                                                    << "Makefile" << true;
        QTest::newRow("name dot star takes no dot") << "photo.*"
                                                    << "PHOTO" << true;
        QTest::newRow("name dot star takes extension") << "photo.*"
                                                       << "photo.bmp" << true;
        QTest::newRow("name dot star refuses other") << "photo.*"
                                                     << "photos.bmp" << false;
        // A final dot asks for a name with no extension.
        QTest::newRow("star dot takes no dot") << "*."
                                               << "README" << true;
        QTest::newRow("star dot refuses extension") << "*."
                                                    << "a.bmp" << false;
        QTest::newRow("empty mask takes all") << ""
                                              << "anything.xyz" << true;
        QTest::newRow("question mark one char") << "?.bmp"
                                                << "a.BMP" << true;
        QTest::newRow("question mark not two") << "?.bmp"
                                               << "ab.bmp" << false;
        // A question mark needs exactly one character, even just before the dot.
        QTest::newRow("question mark not none") << "a?.bmp"
                                                << "a.bmp" << false;
        QTest::newRow("inner star") << "IMG*2024*.jpg"
                                    << "img_01_2024_x.JPG" << true;
        // The first "a" is followed by "xaxb.gif", so the second star has to stretch over "xax"
        // before "b.gif" fits; giving up at the first mismatch would refuse the name.
        QTest::newRow("inner star back-tracks") << "*a*b.gif"
                                                << "xaxaxb.gif" << true;
        // The only "a" comes after the only "b", so nothing is left to match "b.gif".
        QTest::newRow("inner star refuses") << "*a*b.gif"
                                            << "xbxa.gif" << false;
        QTest::newRow("spaces in name") << "*.JPG"
                                        << "my holiday pic .jpg" << true;
        QTest::newRow("spaces in pattern") << "my *.jpg"
                                           << "My Photo.JPG" << true;
        QTest::newRow("quotes") << "*.BMP"
                                << "it's \"quoted\".bmp" << true;
        QTest::newRow("leading dash") << "*.GIF"
                                      << "-rf.gif" << true;
        QTest::newRow("dash pattern") << "-*.gif"
                                      << "-v.GIF" << true;
        // Brackets are no character set as in shell patterns: "[ab]" stands for those four
        // characters.
        QTest::newRow("brackets are plain") << "[ab].bmp"
                                            << "a.bmp" << false;
        QTest::newRow("brackets match themselves") << "[ab].bmp"
                                                   << "[AB].BMP" << true;
        QTest::newRow("accented letters") << "*.JPG" << QString::fromUtf8("été.jpg") << true;
        // Case is ignored beyond ASCII too, so "É" equals "é".
        QTest::newRow("accented case") << QString::fromUtf8("ÉTÉ*") << QString::fromUtf8("été.bmp") << true;
        // 196 letters and the 4 of ".gif" make 200.
        QTest::newRow("200 characters") << pictures << QString(196, QLatin1Char('x')) + ".gif" << true;
        QTest::newRow("200 characters refused")
            << "*.BMP" << QString(196, QLatin1Char('x')) + ".gif" << false;
    }

    void matches()
    {
        QFETCH(QString, mask);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(FileMask(mask).matches(name), expected);
    }

    void sortWithoutCase_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("mixed case") << QStringList {"b.jpg", "A.jpg", "c.JPG", "a2.jpg"}
                                    << QStringList {"A.jpg", "a2.jpg", "b.jpg", "c.JPG"};
        QTest::newRow("upper before lower interleaved") << QStringList {"Zebra.bmp", "apple.bmp", "Mango.bmp",
            "banana.bmp"} << QStringList {"apple.bmp", "banana.bmp", "Mango.bmp", "Zebra.bmp"};
        // Names equal but for case are ordered by character code, whatever order they came in: "J"
        // is below "j", and "A" below "a".
        QTest::newRow("same letters keep one order")
            << QStringList {"a.jpg", "A.JPG", "A.jpg"} << QStringList {"A.JPG", "A.jpg", "a.jpg"};
        QTest::newRow("dot and dash first")
            << QStringList {"b.gif", ".a.gif", "-c.gif"} << QStringList {"-c.gif", ".a.gif", "b.gif"};
        QTest::newRow("empty") << QStringList {} << QStringList {};
        // Accents are not stripped: "è" is above "e", so "Zèbre" follows "zeta", and "É" sorts
        // after "z". Case is still folded there: "école" precedes "Été" because "c" is below "t",
        // although "É" alone has a lower code than "é".
        QTest::newRow("beyond ASCII, in code order")
            << QStringList {"Été.jpg", "ete.jpg", "Zèbre.jpg", "zeta.jpg", "ÉCOLE.jpg", "école.jpg", "b.jpg"}
            << QStringList {"b.jpg", "ete.jpg", "zeta.jpg", "Zèbre.jpg", "ÉCOLE.jpg", "école.jpg", "Été.jpg"};
    }

    void sortWithoutCase()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        // The file list keeps its names as bytes and sorts them there: the same order.
        FileNameList list;
        // Copied before sortFileNames reorders names in place, so the byte list does its own
        // sorting from the unsorted input.
        for (const QString &name : std::as_const(names))
            list.append(name.toUtf8());
        list.sortCaseBlind();
        sortFileNames(names);
        QCOMPARE(names, expected);
        QStringList listed;
        for (qsizetype i = 0; i < list.size(); ++i)
            listed << list.text(i);
        // Compared as strings again, which also checks that accented names survive the trip
        // through UTF-8.
        QCOMPARE(listed, expected);
    }
};

BRINDLEWICK_TEST_MAIN(TestFileMask)
#include "tst_filemask.moc"
