#pragma once

// Only one copy of the program runs: the first copy holds an exclusive lock on a
// file in the user's runtime folder. The kernel releases it when the process
// ends, so a crashed copy never blocks the next start.

#include <QString>

class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another copy holds the lock. A lock file that cannot be made
    // (no runtime folder) does not keep the user from working.
    bool otherCopyRunning() const { return m_otherCopyRunning; }

private:
    int m_fd = -1;
    bool m_otherCopyRunning = false;
};
