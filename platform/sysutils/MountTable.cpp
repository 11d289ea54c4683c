/*
 * Turns the text of /proc/self/mountinfo into entries and finds the one that holds a path. A line
 * is cut at its spaces first and escapes are undone field by field afterwards, since an unescaped
 * space would cut a name in two. Nothing is cached: each lookup reads the table afresh.
 */
#include "platform/sysutils/MountTable.h"

#include "platform/sysutils/FileNames.h"

#include <QFile>
#include <sys/stat.h>
#include <sys/sysmacros.h>

QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // The bound asks for three characters after the backslash; a shorter or non-octal tail is
        // kept as written. `a\040b` becomes `a b`: octal 040 is 32, a space, and the loop skips
        // the three digits.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return FileNames::decode(out);
}

namespace {

// One line: ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPEROPTIONS
bool parseLine(const QByteArray &line, MountEntry *entry)
{
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    // The optional fields vary in number, so the type and source are counted from the dash. Six
    // fields must come before it; the test also catches -1, no dash at all.
    if (dash < 6 || dash + 2 >= fields.size())
        return false;
    const QList<QByteArray> dev = fields.at(2).split(':');
    bool majorOk = false;
    bool minorOk = false;
    if (dev.size() != 2)
        return false;
    entry->major = dev.at(0).toInt(&majorOk);
    entry->minor = dev.at(1).toInt(&minorOk);
    if (!majorOk || !minorOk)
        return false;
    entry->fsRoot = unescapeMountField(fields.at(3));
    entry->mountPoint = unescapeMountField(fields.at(4));
    entry->options = QString::fromLatin1(fields.at(5));
    entry->fsType = unescapeMountField(fields.at(dash + 1));
    entry->source = unescapeMountField(fields.at(dash + 2));
    if (dash + 3 < fields.size())
        entry->superOptions = QString::fromLatin1(fields.at(dash + 3).trimmed());
    return !entry->mountPoint.isEmpty() && entry->mountPoint.startsWith(QLatin1Char('/'));
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        MountEntry entry;
        if (!line.trimmed().isEmpty() && parseLine(line.trimmed(), &entry))
            entries.append(entry);
    }
    return entries;
}

QList<MountEntry> readMountTable()
{
    // QFile reads proc files to their end although their size reads as 0.
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll());
}

bool isPathUnder(const QString &path, const QString &root)
{
    // "/" already ends in the slash tested below: for "/home" the character at index 1 is 'h', not
    // a slash.
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // at() stays in range: a path that starts with `root` without equalling it is longer.
    // "/mnt/usb2" is not under "/mnt/usb", as its character at index 8 is '2'.
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

bool mountOf(const QString &path, MountEntry *entry)
{
    struct stat st { };
    if (::stat(FileNames::encode(path).constData(), &st) != 0)
        return false;
    const int maj = int(major(st.st_dev));
    const int min = int(minor(st.st_dev));
    // The path's own device decides; among the mounts of that device (binds, subvolumes)
    // the deepest mount point above the path wins, a later one over an earlier one.
    bool found = false;
    for (const MountEntry &candidate : readMountTable()) {
        if (candidate.major != maj || candidate.minor != min || !isPathUnder(path, candidate.mountPoint))
            continue;
        // `found` is tested first, so whatever the caller left in `entry` is never compared.
        if (!found || candidate.mountPoint.size() >= entry->mountPoint.size()) {
            *entry = candidate;
            found = true;
        }
    }
    return found;
}
