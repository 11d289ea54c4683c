#pragma once

// Moves every byte from one open file to another, letting the kernel copy where it
// can (copy_file_range: no trip through user memory, shared extents on btrfs and
// xfs; sendfile between filesystems) and streaming through the caller's buffer
// where it cannot.

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <span>

// Told the bytes copied so far and the source's size, every few megabytes of a copy.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

struct StreamFailure {
    int error = 0; // errno, 0 when every byte arrived
    bool onRead = false; // the source failed (else the destination)
    explicit operator bool() const { return error != 0; }
};

// Copies from the current offset of `from` to its end into `to` at its current offset.
StreamFailure streamBytes(int from, int to, std::span<char> buffer, const CopyProgress &progress = {});
