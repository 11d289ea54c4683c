#include "platform/sysutils/ByteStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that the number of calls does not matter; the kernel returns early anyway.
constexpr std::size_t KernelChunk = std::size_t(1) << 30;
// Where someone watches the progress: small enough to report a few times a second.
constexpr std::size_t ReportedChunk = std::size_t(8) << 20;

// Counts the bytes that arrived and tells the watcher every ReportedChunk of them.
class ProgressCount {
public:
    ProgressCount(int from, const CopyProgress &progress)
        : m_progress(progress)
    {
        struct stat status { };
        if (m_progress && ::fstat(from, &status) == 0)
            m_total = status.st_size;
    }
    void add(qint64 bytes)
    {
        m_done += bytes;
        if (m_progress && m_done - m_reported >= qint64(ReportedChunk)) {
            m_reported = m_done;
            m_progress(m_done, qMax(m_done, m_total));
        }
    }

private:
    const CopyProgress &m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_reported = 0;
};

// Full-disk and size-limit errors belong to the destination and would only repeat in the loop.
bool destinationFull(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

StreamFailure writeAll(int to, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(to, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return {errno, false};
        }
        if (written == 0)
            return {ENOSPC, false};
        data += written;
        size -= std::size_t(written);
    }
    return {};
}

StreamFailure streamThroughBuffer(int from, int to, std::span<char> buffer, ProgressCount &count)
{
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return {};
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {errno, true};
        }
        if (const StreamFailure failure = writeAll(to, buffer.data(), std::size_t(got)))
            return failure;
        count.add(got);
    }
}

// Between filesystems copy_file_range answers EXDEV, but sendfile still moves the pages from
// one file to the other inside the kernel, with no trip through the caller's buffer: faster
// than any buffer size, and as fast as a copy on one disk. False when the kernel refuses it for
// these files (before any byte, EINVAL or ENOSYS), or fails part-way: the buffer then goes on
// from where it stopped, and names the side that fails.
bool sendThroughKernel(int from, int to, std::size_t chunk, ProgressCount &count, StreamFailure &failure)
{
    for (;;) {
        const ssize_t sent = ::sendfile(to, from, nullptr, chunk);
        if (sent > 0) {
            count.add(sent);
            continue;
        }
        if (sent == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (destinationFull(errno)) {
            failure = {errno, false};
            return true;
        }
        return false;
    }
}

} // namespace

StreamFailure streamBytes(int from, int to, std::span<char> buffer, const CopyProgress &progress)
{
    // Read-ahead in large steps where the source is not yet cached, as cp asks too.
    (void)::posix_fadvise(from, 0, 0, POSIX_FADV_SEQUENTIAL);
    ProgressCount count(from, progress);
    const std::size_t chunk = progress ? ReportedChunk : KernelChunk;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
        if (copied > 0) {
            count.add(copied);
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && destinationFull(errno))
            return {errno, false};
        // 0 is the end for a regular file, but also what the kernel says for files that
        // report no size (/proc and friends); a refusal or any other error is retried by
        // the loop, which then names the side that really fails.
        break;
    }
    StreamFailure failure;
    if (sendThroughKernel(from, to, chunk, count, failure) && failure)
        return failure;
    // After a sendfile that reached the end, the read below finds the end at once; it still
    // runs, so that a source whose size reads as 0 gives whatever it holds.
    return streamThroughBuffer(from, to, buffer, count);
}
