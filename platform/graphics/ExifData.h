#pragma once

// What the program reads and changes in a photo's EXIF block: the APP1 segment that starts
// "Exif\0\0", followed by a TIFF structure in either byte order. Cameras and phones store the
// pixels as the sensor saw them and say in the orientation tag how the picture was held; the
// block also records the pixel size. Every offset in the block comes from the file and is
// checked against the block's end before it is followed, so a damaged or hostile block reads
// as one without those tags and is never read or written outside its bytes.

#include <QByteArray>
#include <QSize>
#include <functional>

namespace ExifData {

// The orientation values of the TIFF tag 0x0112: how the stored pixels turn to stand upright.
enum Orientation {
    Upright = 1,
    Mirrored = 2,
    HalfTurn = 3,
    UpsideDownMirrored = 4,
    Transposed = 5,
    QuarterTurnClockwise = 6,
    Transversed = 7,
    QuarterTurnAnticlockwise = 8,
};

// Whether `segment` (an APP1 payload, without the marker and its length) is an EXIF block.
bool isExif(const QByteArray &segment);

// The orientation that IFD0 of the block gives; Upright when it gives none or a value out of
// 1..8, or when `segment` is no EXIF block.
int orientation(const QByteArray &segment);

// The block as it should be in a JPEG written upright at `size` from the photo: orientation 1,
// and the pixel width and height of the Exif IFD (0xA002, 0xA003) set to `size` where the block
// has them. Nothing else changes; a block whose tags cannot be reached stays as it was.
QByteArray forUprightPicture(QByteArray segment, QSize size);

// The JPEG picture that IFD1 of the block holds (the thumbnail a camera stores, in the orientation
// of the stored pixels); empty when it holds none or its bytes lie outside the block.
QByteArray thumbnail(const QByteArray &segment);

// The EXIF block (its TIFF structure, without "Exif\0\0") that a JPEG written from a photo stored
// as a TIFF file carries: the first directory's description, camera, program, date, author and
// copyright tags, orientation 1, its Exif and GPS directories' tags, and the pixel width and
// height `size`. `readAt` gives `length` bytes of the file at `offset`, or an empty array where
// the file holds fewer. Empty for a file without these tags, a BigTIFF, or a block too large
// for a JPEG marker; an entry whose bytes lie outside the file is left out.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 length)>;
QByteArray ofTiffFile(const ReadAt &readAt, QSize size);

} // namespace ExifData
