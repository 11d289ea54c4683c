#include "fileops/FileTransfers.h"

#include "fileops/FmxUtils.h"
#include "platform/graphics/ConversionReader.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileSystem.h"
#include "platform/sysutils/Trash.h"

#include <QFile>
#include <memory>

namespace {

constexpr qint64 CompareChunk = 256 * 1024;
constexpr qint64 ChunksPerReport = 16;

WrittenFiles::Command writtenCommand(FileTransfers::Command command)
{
    return command == FileTransfers::Command::Copy ? WrittenFiles::Command::Copy
                                                   : WrittenFiles::Command::Move;
}

bool isRegularFile(const QString &path)
{
    const int attributes = FileGetAttr(path);
    return attributes >= 0 && !(attributes & (faDirectory | faSysFile));
}

} // namespace

FileTransfers::FileTransfers(Command command, JobProgress &progress, UndoHistory::Record *record)
    : m_command(command)
    , m_progress(progress)
    , m_record(record)
    , m_written(writtenCommand(command))
{ }

FileTransfers::Meeting FileTransfers::meeting(
    const QString &source, const QString &target, JobProgress &progress)
{
    if (!pathExists(target) || !isRegularFile(target))
        return Meeting::Free;
    // A file onto itself (both panes on one folder, a hard link, another spelling on a card) is
    // left to the routines, which refuse it and keep it intact.
    if (isSameFile(source, target))
        return Meeting::SameFile;
    std::unique_ptr<QFile> from, to;
    try {
        from = ConversionReader::openRegularFile(source);
    } catch (const Exception &) {
        // The copy itself then says why the source cannot be read.
        return Meeting::Free;
    }
    try {
        to = ConversionReader::openRegularFile(target);
    } catch (const Exception &) {
        // A file there whose bytes cannot be read may well be another photo.
        return Meeting::Different;
    }
    if (from->size() != to->size())
        return Meeting::Different;
    // A large file takes a while to read twice: the progress window follows it, and "Annuler"
    // stops it, since a comparison writes nothing.
    const qint64 total = from->size();
    QByteArray first, second;
    for (qint64 done = 0, chunks = 0;; done += first.size(), ++chunks) {
        progress.stopIfCancelled();
        if (chunks % ChunksPerReport == 0 && total > CompareChunk)
            progress.bytesDone(done, total);
        first = from->read(CompareChunk);
        second = to->read(CompareChunk);
        if (first != second)
            return Meeting::Different;
        if (first.isEmpty())
            return from->error() == QFileDevice::NoError && to->error() == QFileDevice::NoError
                ? Meeting::SameBytes
                : Meeting::Different;
    }
}

QString FileTransfers::freeNameBeside(const QString &target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    // A name's leading dot marks it hidden; it is no extension.
    if (dot <= slash + 1)
        dot = target.size();
    const QString stem = target.left(dot), extension = target.mid(dot);
    for (int number = 2;; ++number) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(number) + extension;
        if (!pathExists(candidate) && !isSymbolicLink(candidate))
            return candidate;
    }
}

void FileTransfers::transfer(const QString &source, const QString &target)
{
    // Never over a file this command has written: that rule comes before any question.
    m_written.checkFree(source, target);
    switch (meeting(source, target, m_progress)) {
    case Meeting::Free:
    case Meeting::SameFile: plain(source, target); break;
    case Meeting::SameBytes: sameBytes(source, target); break;
    case Meeting::Different:
        switch (answerFor(source, target)) {
        case ReplaceQuestion::Answer::Skip: return;
        case ReplaceQuestion::Answer::KeepBoth: {
            const QString beside = freeNameBeside(target);
            plain(source, beside);
            m_written.add(source, beside);
            return;
        }
        case ReplaceQuestion::Answer::Replace: replaceAfterKeeping(source, target); break;
        }
        break;
    }
    m_written.add(source, target);
}

void FileTransfers::plain(const QString &source, const QString &target)
{
    if (m_command == Command::Copy)
        CopyFileTo(source, target, m_progress.bytesReport());
    else
        MoveFileTo(source, target, m_progress.bytesReport());
    if (!m_record)
        return;
    // A move the system refused was a copy that kept its source: undone as a copy.
    if (m_command == Command::Move && !pathExists(source) && !isSymbolicLink(source))
        m_record->moved(source, target);
    else
        m_record->created(target);
}

void FileTransfers::sameBytes(const QString &source, const QString &target)
{
    Q_UNUSED(target);
    // The photo is already there as it is: a copy writes nothing (the file there keeps its date
    // and its links), and a move only takes the source's name away, as the user asked.
    if (m_command == Command::Copy)
        return;
    // The source's name goes to the Trash where its volume has one, so that Undo can give it back
    // like any moved file.
    if (!FileHasAttribute(source, faReadOnly) && Trash::available(source)) {
        Trash::Entry entry;
        try {
            entry = Trash::moveToTrash(source);
        } catch (const EInOutError &) {
            throw EFCantMove(QStringLiteral("Cannot move file %1").arg(source));
        }
        if (m_record)
            m_record->trashed(source, entry);
        return;
    }
    if (!deleteFile(source))
        throw EFCantMove(QStringLiteral("Cannot move file %1").arg(source));
}

void FileTransfers::replaceAfterKeeping(const QString &source, const QString &target)
{
    // What refuses the replace is found before the file there goes anywhere: a read-only file
    // there gives the copy's own error, a read-only source the move's, and both stay as they are.
    if (isReadOnlyFile(target)) {
        plain(source, target);
        return;
    }
    if (m_command == Command::Move && FileHasAttribute(source, faReadOnly))
        throw EFCantMove(QStringLiteral("Cannot move file %1").arg(source));
    // The file replaced goes to the Trash first, where a wrong answer can still be undone; on a
    // volume without one the question said that it would be replaced for good. A Trash that
    // refuses it ends the command in the error box with the file still in its place.
    if (Trash::available(target)) {
        const Trash::Entry entry = Trash::moveToTrash(target);
        if (m_record)
            m_record->replaced(target, entry);
    }
    // Then the file takes the new bytes, as a copy onto an existing name and the move's fallback
    // (which keeps the source) always did.
    CopyFileTo(source, target, m_progress.bytesReport());
    if (m_record)
        m_record->created(target);
}

ReplaceQuestion::Answer FileTransfers::answerFor(const QString &source, const QString &target)
{
    if (m_forAll)
        return *m_forAll;
    // Both files are read here, on the worker; the window only shows what was read.
    const ReplaceQuestion::Side existing = ReplaceQuestion::describe(target);
    const ReplaceQuestion::Side incoming = ReplaceQuestion::describe(source);
    const bool toTrash = Trash::available(target);
    const ReplaceQuestion::Choice choice
        = m_progress.ask([&] { return ReplaceQuestion::ask(existing, incoming, toTrash); });
    if (choice.forAll)
        m_forAll = choice.answer;
    return choice.answer;
}
