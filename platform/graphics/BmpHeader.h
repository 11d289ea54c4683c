#pragma once

// The information header of a BMP file as Qt's reader takes it. Qt knows the headers of
// 12, 40, 64, 108 and 124 bytes; editors also write the ones of 52 and 56 bytes (the
// colour masks inside the header) and OS/2's short one of 16 bytes, all of them valid.
// Those are rewritten in memory into a header Qt knows, with the same meaning.

#include <QByteArray>
#include <QSize>

namespace BmpHeader {

struct Facts {
    QSize size; // as the header claims it, rows counted upwards or downwards alike
    int bitCount = 0;
    bool uncompressed = false; // rows stored as they are (no run-length coding)
    qint64 pixelOffset = 0;
};

// Whether an uncompressed picture's rows all lie within the `fileSize` bytes of its file.
// A header claiming far more than its file holds would otherwise have the reader allocate
// the claimed picture for a few bytes of data.
bool rowsFit(const Facts &facts, qint64 fileSize);

// The bytes to hand Qt's reader: `bytes` itself, or a copy with the header rewritten.
// Files too short for their headers are returned unchanged; the reader refuses them.
QByteArray forReader(const QByteArray &bytes);

// What the (rewritten) header says; a size of 0 x 0 when it cannot be read.
Facts read(const QByteArray &bytes);

} // namespace BmpHeader
