#pragma once

// An owned file descriptor: closed when it goes out of scope, or by close()
// where the caller must learn whether the last writes reached the file.

#include <cerrno>
#include <unistd.h>
#include <utility>

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    { }
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Closes and returns 0, or the errno of a failed close (a delayed write error on NFS, a quota).
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        if (fd < 0)
            return 0;
        // Linux frees the descriptor even when close fails: never retry it.
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};
