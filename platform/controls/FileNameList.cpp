/*
 * Names live end to end in one byte block, and an end offset per name marks the boundaries, so an
 * index is the only handle to a name. Appending extends both the block and the offsets. Sorting
 * leaves the block untouched while it builds a key per name and orders a list of indexes, then
 * copies the names into a new block in that order. Views and indexes taken before an append or a
 * sort must not be used after it.
 */
#include "platform/controls/FileNameList.h"

#include "platform/sysutils/FileNames.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

bool isAscii(QByteArrayView name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}

char16_t foldedAscii(char c)
{
    return char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// A name's case-folded form as UTF-16 code units: read straight from the bytes for ASCII
// names, which fold to lower case; from a folded copy for the others, made once per sort.
struct SortKey {
    // The pointers are borrowed, from the name block or from a folded copy, so neither may change
    // while keys are in use. A null ascii selects folded.
    const char *ascii = nullptr;
    const QChar *folded = nullptr;
    qsizetype size = 0;

    char16_t unit(qsizetype i) const { return ascii ? foldedAscii(ascii[i]) : folded[i].unicode(); }
};

int compareKeys(const SortKey &a, const SortKey &b)
{
    const qsizetype common = std::min(a.size, b.size);
    if (a.ascii && b.ascii) {
        for (qsizetype i = 0; i < common; ++i) {
            const char16_t x = foldedAscii(a.ascii[i]);
            const char16_t y = foldedAscii(b.ascii[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
    } else {
        for (qsizetype i = 0; i < common; ++i) {
            const char16_t x = a.unit(i);
            const char16_t y = b.unit(i);
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    // With equal common parts the shorter name comes first: "ab" before "abc".
    return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
}

} // namespace

QString FileNameList::text(qsizetype i) const
{
    return FileNames::decode(at(i));
}

void FileNameList::append(QByteArrayView name)
{
    m_text.append(name.data(), name.size());
    // The offset is read after the bytes are added: "a.jpg" then "bc" gives ends 5 and 7.
    m_ends.push_back(m_text.size());
}

void FileNameList::sortCaseBlind()
{
    const qsizetype count = size();
    std::vector<QString> foldedNames; // only for names outside ASCII
    std::vector<SortKey> keys(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView name = at(i);
        if (isAscii(name)) {
            keys[size_t(i)] = {name.data(), nullptr, name.size()};
        } else {
            foldedNames.push_back(FileNames::decode(name).toCaseFolded());
            // A folded copy's address is not stable while the vector grows, so its index is parked
            // as a negative size: the first gives -1, the third -3. A real size is never negative,
            // even for an empty name.
            keys[size_t(i)].size = -1 - qsizetype(foldedNames.size() - 1); // index, resolved below
        }
    }
    // The folded copies no longer move once all are made.
    for (SortKey &key : keys) {
        if (key.size < 0) {
            const QString &folded = foldedNames[size_t(-1 - key.size)];
            key = {nullptr, folded.constData(), folded.size()};
        }
    }
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        if (byKey != 0)
            return byKey < 0;
        const QByteArrayView x = at(a);
        const QByteArrayView y = at(b);
        // For ASCII, byte order equals UTF-16 order, so no decoding is needed: "A.jpg" comes
        // before "a.jpg".
        if (keys[size_t(a)].ascii && keys[size_t(b)].ascii)
            return std::string_view(x.data(), size_t(x.size()))
                < std::string_view(y.data(), size_t(y.size()));
        return FileNames::decode(x) < FileNames::decode(y); // UTF-16 order, as the names compare as texts
    });
    keys = {};
    foldedNames = {};

    QByteArray text;
    text.reserve(m_text.size());
    std::vector<qsizetype> ends;
    ends.reserve(size_t(count));
    // Each name is still read through the old block and offsets, which are replaced only once all
    // are copied.
    for (qsizetype index : order) {
        const QByteArrayView name = at(index);
        text.append(name.data(), name.size());
        ends.push_back(text.size());
    }
    m_text = std::move(text);
    m_ends = std::move(ends);
}

void FileNameList::squeeze()
{
    m_text.squeeze();
    m_ends.shrink_to_fit();
}
