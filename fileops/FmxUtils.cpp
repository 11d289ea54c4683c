#include "fileops/FmxUtils.h"

#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileSystem.h"

#include <QDir>
#include <memory>

namespace {

// Relative names resolve against the process's working folder: the commands name their
// targets in full, so only a caller of its own passes a relative name.
QString absoluteName(const QString &name)
{
    if (QDir::isAbsolutePath(name))
        return cleanAbsolutePath(name);
    return cleanAbsolutePath(QDir::currentPath() + QLatin1Char('/') + name);
}

} // namespace

void CopyFileTo(const QString &source, const QString &destination, const CopyProgress &progress)
{
    const QString target = absoluteName(destination);
    const auto buffer = std::make_unique<char[]>(CopyChunkSize);
    copyFileContents(source, target, std::span<char>(buffer.get(), CopyChunkSize), progress);
}

void MoveFileTo(const QString &source, const QString &destination, const CopyProgress &progress)
{
    const QString target = absoluteName(destination);
    // Between disks the rename itself copies, so the bytes it moves are reported too.
    if (renameFile(source, target, progress) == 0)
        return;
    if (FileHasAttribute(source, faReadOnly))
        throw EFCantMove(QStringLiteral("Cannot move file %1").arg(source));
    CopyFileTo(source, target, progress);
}

bool FileHasAttribute(const QString &name, int mask)
{
    const int attributes = FileGetAttr(name);
    if (attributes == -1)
        return true;
    const int bits = mask & 0xFFFF;
    return (attributes & bits) == bits;
}
