#include "platform/controls/FileMask.h"

#include "platform/sysutils/FileNames.h"

#include <iterator>

namespace {

bool hasWildcard(QStringView text)
{
    return text.contains(u'*') || text.contains(u'?');
}

bool sameFolded(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

bool wildcardMatch(QStringView pattern, QStringView name)
{
    // Iterative match with one back-track point: linear for the masks a file list sees.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameFolded(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

FileMask::FileMask(const QString &mask)
{
    const QString effective = mask.isEmpty() ? QStringLiteral("*.*") : mask;
    for (QStringView part : QStringView(effective).split(u';')) {
        if (!part.isEmpty())
            m_patterns.append(compile(part));
    }
}

FileMask::Pattern FileMask::compile(QStringView pattern)
{
    Pattern compiled;
    compiled.text = pattern.toString().toCaseFolded();
    // "*.JPG" is by far the most common shape: a plain suffix test keeps a
    // re-read of a large folder cheap.
    if (compiled.text.startsWith(u'*') && !hasWildcard(QStringView(compiled.text).mid(1))
        && !compiled.text.endsWith(u'.')) {
        compiled.isSuffix = true;
        compiled.suffix = compiled.text.mid(1);
    }
    return compiled;
}

bool FileMask::matches(QStringView name) const
{
    for (const Pattern &pattern : m_patterns) {
        if (matchesPattern(pattern, name))
            return true;
    }
    return false;
}

bool FileMask::matchesPattern(const Pattern &pattern, QStringView name)
{
    if (pattern.isSuffix)
        return name.endsWith(pattern.suffix, Qt::CaseInsensitive);
    const QStringView text(pattern.text);
    if (wildcardMatch(text, name))
        return true;
    // A name without a dot reads as ending in an empty extension:
    // "a.*" and "*.*" take "a", and "*." takes only names without a dot.
    if (name.contains(u'.'))
        return false;
    if (text.endsWith(u".*"))
        return wildcardMatch(text.chopped(2), name);
    if (text.endsWith(u'.'))
        return wildcardMatch(text.chopped(1), name);
    return false;
}

bool FileMask::matches(QByteArrayView name) const
{
    // Most names are short and ASCII: widened on the stack, they need no allocation.
    char16_t units[256];
    if (name.size() <= qsizetype(std::size(units))) {
        qsizetype i = 0;
        for (; i < name.size() && uchar(name.data()[i]) < 0x80; ++i)
            units[i] = char16_t(uchar(name.data()[i]));
        if (i == name.size())
            return matches(QStringView(units, i));
    }
    const QString text = FileNames::decode(name);
    return matches(QStringView(text));
}
