#include "platform/sysutils/FileNames.h"

#include <QStringDecoder>
#include <QUtf8StringView>
#include <algorithm>

namespace {

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts at `at`, 0 when its first byte starts
// none: no overlong forms, no encoded surrogates, nothing above U+10FFFF, no sequence cut short.
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below U+0800
        else if (lead == 0xED)
            high = 0x9F; // U+D800..U+DFFF, the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below U+10000
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0; // a continuation byte, C0, C1 or F5..FF
    }
    if (at + length > bytes.size())
        return 0;
    const uchar second = uchar(bytes[at + 1]);
    if (second < low || second > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (!isContinuation(uchar(bytes[at + i])))
            return 0;
    return length;
}

// Qt's plain UTF-8 decoding drops a byte order mark at the start, which is three bytes of the
// name like any others; a name that starts with one, which is rare, goes through a decoder told
// to keep it.
QString decodeUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString decodeMixed(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            text.append(decodeUtf8(bytes.sliced(runStart, end - runStart)));
    };
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = validSequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        flushRun(at);
        text.append(QChar(char16_t(FileNames::FirstStandIn + (uchar(bytes[at]) - 0x80))));
        runStart = ++at;
    }
    flushRun(bytes.size());
    return text;
}

bool isStandIn(char16_t unit)
{
    return unit >= FileNames::FirstStandIn && unit <= FileNames::LastStandIn;
}

QByteArray encodeMixed(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at].unicode();
        // The low half of a pair (U+10080 is D800 DC80) is text, not a stand-in.
        if (QChar::isHighSurrogate(unit) && at + 1 < name.size() && name[at + 1].isLowSurrogate()) {
            ++at;
            continue;
        }
        if (!isStandIn(unit))
            continue;
        bytes.append(name.sliced(runStart, at - runStart).toUtf8());
        bytes.append(char(0x80 + (unit - FileNames::FirstStandIn)));
        runStart = at + 1;
    }
    bytes.append(name.sliced(runStart).toUtf8());
    return bytes;
}

} // namespace

namespace FileNames {

QString decode(QByteArrayView bytes)
{
    // Nearly every name is UTF-8: one validation, then Qt's own decoder.
    if (QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8())
        return decodeUtf8(bytes);
    return decodeMixed(bytes);
}

QByteArray encode(QStringView name)
{
    // Any surrogate sends the name the careful way: a stand-in is one, and pairs are rare in names.
    const bool plain = std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); });
    return plain ? name.toUtf8() : encodeMixed(name);
}

bool hasStandIns(QStringView name)
{
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (name[at].isHighSurrogate() && at + 1 < name.size() && name[at + 1].isLowSurrogate())
            ++at;
        else if (isStandIn(name[at].unicode()))
            return true;
    }
    return false;
}

QString extensionOf(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.mid(dot).toString() : QString();
}

QString upperExtension(QStringView path)
{
    return upperAscii(extensionOf(path));
}

QString upperAscii(QStringView text)
{
    QString upper = text.toString();
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

} // namespace FileNames
