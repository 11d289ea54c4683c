// File names that are not UTF-8: the conversion between a name's bytes and the program's text,
// and the file: addresses that carry such names to and from other programs.

#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FileUrls.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The expected text for a byte that is not part of valid UTF-8: 0xE9 becomes U+DCE9. That is a
// lone low surrogate, which valid UTF-8 never decodes to, so it can be turned back into its byte
// without ambiguity.
QString standIn(uchar byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

// Random names drawn from the pieces that make UTF-8 hard: ASCII, lead bytes of every length,
// continuation bytes, the bytes UTF-8 never uses, and whole valid sequences.
QByteArray randomName(QRandomGenerator &random)
{
    static const QByteArrayList pieces = {"a", ".", "\x00", "\x7f", "\x80", "\xbf", "\xc0", "\xc1", "\xc2",
        "\xdf", "\xe0", "\xed", "\xef", "\xf0", "\xf4", "\xf5", "\xff", "\xa0", "\x90", "\x8f", "\xc3\xa9",
        "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xed\x9f\xbf", "\xef\xbb\xbf", "\xf4\x8f\xbf\xbf"};
    QByteArray name;
    // 0 to 23 pieces, so the empty name is drawn too. Neighbouring pieces may join into a valid
    // sequence, as \xc2 followed by \x80 does.
    const int count = int(random.bounded(24));
    for (int i = 0; i < count; ++i) {
        // The bound is one above the last index; that extra value selects the random byte below.
        const int pick = int(random.bounded(pieces.size() + 1));
        // Now and then a byte of any value, so no sequence is left out by the list above.
        name += pick == pieces.size() ? QByteArray(1, char(random.bounded(256))) : pieces.at(pick);
    }
    return name;
}

} // namespace

// Checks that decode and encode are exact inverses for any bytes, first on chosen rows and then on
// random names, and that text which is valid UTF-8 matches what Qt itself produces. The address
// tests then carry decoded names through FileUrls and QMimeData, where the original bytes must
// appear percent-encoded and come back as the same text. Nothing is read from or written to disk.
class FileNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void randomBytesComeBack();
    void validUtf8AsQtDecodes();
    void hasStandIns_data();
    void hasStandIns();
    void addressCarriesTheBytes_data();
    void addressCarriesTheBytes();
    void uriListOfADrag();
    void addressOfAnotherScheme();
};

void FileNamesTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString e = QString(QChar(0xE9));
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("dsc_0001.jpg") << QStringLiteral("dsc_0001.jpg");
    QTest::newRow("UTF-8 two bytes") << QByteArray("caf\xc3\xa9.jpg") << QStringLiteral("caf") + e + ".jpg";
    QTest::newRow("UTF-8 four bytes") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUcs4(U"\U0001F600");
    // The literal is split because a hex escape takes every hex digit that follows: \xbfa would be
    // read as one escape.
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbf"
                                                        "a")
                                          << QString(QChar(0xFEFF)) + u'a';
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.jpg") << "caf" + standIn(0xE9) + ".jpg";
    QTest::newRow("lone continuation") << QByteArray("\x80") << standIn(0x80);
    QTest::newRow("continuations after ASCII")
        << QByteArray("a\xbf\xbf") << "a" + standIn(0xBF) + standIn(0xBF);
    QTest::newRow("truncated three-byte") << QByteArray("\xe2\x82") << standIn(0xE2) + standIn(0x82);
    QTest::newRow("truncated at the end")
        << QByteArray("ab\xf0\x9f\x98") << "ab" + standIn(0xF0) + standIn(0x9F) + standIn(0x98);
    // C0 AF carries the bits of 0x2F, a slash, in a longer form than UTF-8 allows. Read as a slash
    // it would split the name in two and be written back as one byte. The two rows below spell the
    // same slash in three and four bytes.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << standIn(0xC0) + standIn(0xAF);
    QTest::newRow("overlong three-byte")
        << QByteArray("\xe0\x80\xaf") << standIn(0xE0) + standIn(0x80) + standIn(0xAF);
    QTest::newRow("overlong four-byte")
        << QByteArray("\xf0\x80\x80\xaf") << standIn(0xF0) + standIn(0x80) + standIn(0x80) + standIn(0xAF);
    // ED A0 80 would be U+D800. Were surrogates accepted, ED B2 80 would decode to U+DC80, the
    // same text as the single byte 0x80, and encode could not tell which was meant.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << standIn(0xED) + standIn(0xA0) + standIn(0x80);
    // These bits make 0x110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                    << standIn(0xF4) + standIn(0x90) + standIn(0x80) + standIn(0x80);
    QTest::newRow("FF and FE") << QByteArray("\xff\xfe") << standIn(0xFF) + standIn(0xFE);
    QTest::newRow("lead byte before ASCII") << QByteArray("\xc3"
                                                          "a")
                                            << standIn(0xC3) + "a";
    // U+10080 is the pair D800 DC80, whose low half looks like the stand-in of 0x80.
    QTest::newRow("pair with a low half in the stand-in range, then a stand-in")
        << QByteArray("\xf0\x90\x82\x80\xe9") << QString::fromUcs4(U"\U00010080") + standIn(0xE9);
    // C3 needs a continuation byte but meets the lead byte E9, which in turn needs two and finds
    // only A9, so each byte stands alone.
    QTest::newRow("stand-ins that would spell UTF-8")
        << QByteArray("\xc3\xe9\xa9") << standIn(0xC3) + standIn(0xE9) + standIn(0xA9);
}

void FileNamesTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileNames::decode(bytes), text);
    // The way back is checked on the same row, since a name decoded for display must still open
    // the same file.
    QCOMPARE(FileNames::encode(text), bytes);
}

void FileNamesTest::randomBytesComeBack()
{
    // The fixed seed makes a failing round repeat on the next run; the failure prints the bytes in
    // hex because they may not be readable as text.
    QRandomGenerator random(20261217);
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = randomName(random);
        const QString text = FileNames::decode(bytes);
        if (FileNames::encode(text) != bytes)
            QFAIL(qPrintable(QStringLiteral("lost: %1").arg(QString::fromLatin1(bytes.toHex(' ')))));
    }
}

void FileNamesTest::validUtf8AsQtDecodes()
{
    // Names that are UTF-8 read and write as they always did: settings and folders keep their text.
    QRandomGenerator random(7);
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = randomName(random);
        // Qt drops a byte order mark at the start, and with it three bytes of the name.
        if (!QUtf8StringView(bytes).isValidUtf8() || bytes.startsWith("\xef\xbb\xbf"))
            continue;
        ++valid;
        QCOMPARE(FileNames::decode(bytes), QFile::decodeName(bytes));
        // The text given to encode comes from Qt, so this checks encode apart from decode.
        QCOMPARE(FileNames::encode(QFile::decodeName(bytes)), QFile::encodeName(QFile::decodeName(bytes)));
    }
    // Guards against a run in which the filter above skipped nearly every name and little was
    // compared.
    QVERIFY(valid > 100);
}

void FileNamesTest::hasStandIns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");
    QTest::newRow("ASCII") << QByteArray("a.jpg") << false;
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.jpg") << false;
    QTest::newRow("pair with a low half in range") << QByteArray("\xf0\x90\x82\x80") << false;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.jpg") << true;
}

void FileNamesTest::hasStandIns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(FileNames::hasStandIns(FileNames::decode(bytes)), expected);
}

void FileNamesTest::addressCarriesTheBytes_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("address");
    // The address holds the single byte of the name as %E9; the UTF-8 spelling of the same letter,
    // in the next row, gives %C3%A9. The two are different files and must stay different
    // addresses.
    QTest::newRow("Latin-1") << QByteArray("/tmp/caf\xe9.jpg") << QByteArray("file:///tmp/caf%E9.jpg");
    QTest::newRow("UTF-8") << QByteArray("/tmp/caf\xc3\xa9.jpg") << QByteArray("file:///tmp/caf%C3%A9.jpg");
    QTest::newRow("folder not UTF-8")
        << QByteArray("/tmp/\xff\x80/a.jpg") << QByteArray("file:///tmp/%FF%80/a.jpg");
    // Left bare, # would start a fragment and ? a query, and % would be taken for an escape, so
    // the path would be cut short or changed.
    QTest::newRow("characters of addresses")
        << QByteArray("/tmp/a b#c%d?e.jpg") << QByteArray("file:///tmp/a%20b%23c%25d%3Fe.jpg");
}

void FileNamesTest::addressCarriesTheBytes()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, address);
    const QString text = FileNames::decode(path);
    const QUrl url = FileUrls::fromPath(text);
    QCOMPARE(url.toEncoded(), address);
    // What another program sends back is read as the same name.
    QCOMPARE(FileUrls::toPath(QUrl::fromEncoded(address)), text);
    // The address built here is read back directly as well, without passing through its encoded
    // form.
    QCOMPARE(FileUrls::toPath(url), text);
}

void FileNamesTest::uriListOfADrag()
{
    QMimeData data;
    data.setUrls({FileUrls::fromPath(FileNames::decode("/tmp/caf\xe9.jpg"))});
    // QMimeData ends each address in the list with a line break, which trimmed() takes off before
    // the comparison.
    QCOMPARE(data.data(QStringLiteral("text/uri-list")).trimmed(), QByteArray("file:///tmp/caf%E9.jpg"));
    QMimeData dropped;
    // The other direction starts from raw list data, as a drop from another program delivers it,
    // so Qt's own parsing of the list is part of the check.
    dropped.setData(QStringLiteral("text/uri-list"), "file:///tmp/caf%E9.jpg\r\n");
    QCOMPARE(dropped.urls().size(), 1);
    QCOMPARE(FileUrls::toPath(dropped.urls().first()), "/tmp/caf" + standIn(0xE9) + ".jpg");
}

void FileNamesTest::addressOfAnotherScheme()
{
    // The address has a path, /a.jpg, but it names no local file; the result must be empty rather
    // than that path.
    QCOMPARE(FileUrls::toPath(QUrl(QStringLiteral("https://example.org/a.jpg"))), QString());
}

BRINDLEWICK_TEST_MAIN(FileNamesTest)
#include "tst_filenames.moc"
