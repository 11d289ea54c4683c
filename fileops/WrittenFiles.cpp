#include "fileops/WrittenFiles.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/VolumeInfo.h"

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString foldedKey(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + path.mid(slash + 1).toCaseFolded();
}

} // namespace

bool WrittenFiles::ignoresCase(const QString &folder)
{
    const auto known = m_ignoresCase.constFind(folder);
    if (known != m_ignoresCase.constEnd())
        return *known;
    // A volume whose behaviour cannot be read is taken to ignore case: the name is then
    // refused rather than risked, and only when it folds to one this command wrote.
    const bool ignores = !volumeCase(folder).caseSensitive;
    m_ignoresCase.insert(folder, ignores);
    return ignores;
}

void WrittenFiles::checkFree(const QString &source, const QString &target)
{
    if (m_written.isEmpty())
        return;
    // Nothing there (or nothing that can be read, which the write then reports): nothing to lose.
    const std::optional<FileKey> key = fileKeyOf(target);
    if (!key)
        return;
    // By name first: a FUSE driver may number each spelling of a name apart, so the inode alone
    // does not tell, and where it does the user is best told why.
    const auto folded = m_byFoldedName.constFind(foldedKey(target));
    if (folded != m_byFoldedName.constEnd() && ignoresCase(folderOf(target)))
        refuse(source, target, m_written.at(*folded), true);
    // A symbolic link or another name of a file written here: what is written would land in it.
    const auto same = m_byKey.constFind(*key);
    if (same != m_byKey.constEnd())
        refuse(source, target, m_written.at(*same), false);
}

void WrittenFiles::add(const QString &source, const QString &target)
{
    const qsizetype index = m_written.size();
    m_written.append(Written {source, target});
    if (const std::optional<FileKey> key = fileKeyOf(target))
        m_byKey.insert(*key, index);
    m_byFoldedName.insert(foldedKey(target), index);
}

void WrittenFiles::refuse(
    const QString &source, const QString &target, const Written &earlier, bool byCase) const
{
    const bool copy = m_command == Command::Copy;
    const QString why = byCase ? QStringLiteral("the volume ignores the case of names, and that name is")
                               : QStringLiteral("that name leads to");
    const QString message
        = QStringLiteral("Cannot %1 file %2 to %3: %4 %5, which this %1 has just written from %6")
              .arg(copy ? QStringLiteral("copy") : QStringLiteral("move"), source, target, why,
                  earlier.target, earlier.source);
    if (copy)
        throw EFCreateError(message);
    throw EFCantMove(message);
}
