#include "platform/sysutils/ByteStream.h"

#include <cerrno>
#include <fcntl.h>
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
    return streamThroughBuffer(from, to, buffer, count);
}
