#include "platform/sysutils/ByteStream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Large enough that the number of calls does not matter; the kernel returns early anyway.
constexpr std::size_t KernelChunk = std::size_t(1) << 30;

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

StreamFailure streamThroughBuffer(int from, int to, std::span<char> buffer)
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
    }
}

} // namespace

StreamFailure streamBytes(int from, int to, std::span<char> buffer)
{
    // Read-ahead in large steps where the source is not yet cached, as cp asks too.
    (void)::posix_fadvise(from, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, KernelChunk, 0);
        if (copied > 0)
            continue;
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && destinationFull(errno))
            return {errno, false};
        // 0 is the end for a regular file, but also what the kernel says for files that
        // report no size (/proc and friends); a refusal or any other error is retried by
        // the loop, which then names the side that really fails.
        break;
    }
    return streamThroughBuffer(from, to, buffer);
}
