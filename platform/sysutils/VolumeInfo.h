#pragma once

// How a volume treats the case of names.

#include <QString>

struct VolumeCase {
    bool preservesCase = false;
    bool caseSensitive = false;
};

// The case behaviour of the volume holding `path`; both flags off when it cannot be read.
VolumeCase volumeCase(const QString &path);
