#pragma once

// What the machine offers in memory, for decisions such as how large a picture may be
// decoded before it would push the machine into swapping.

#include <QtGlobal>

// The installed physical memory in bytes.
qint64 physicalMemory();
