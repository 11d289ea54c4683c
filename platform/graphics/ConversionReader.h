#pragma once

// Reading picture files for the commands that convert them: only regular files are
// opened (a fifo cannot stall the window), and the bytes are streamed or mapped rather
// than copied into memory first, so a picture is held once, as pixels.

#include <QImage>
#include <QString>
#include <memory>

class QFile;
class TIcon;

namespace ConversionReader {

// Opens a regular file for reading; EFOpenError for anything else (a fifo, a folder, a device)
// and for a file that cannot be opened. Never blocks on opening.
std::unique_ptr<QFile> openRegularFile(const QString &path);

// A BMP file's pixels. EFOpenError when it cannot be opened, EInvalidGraphic "Image bitmap
// incorrecte" when its content is no bitmap or too large to hold.
QImage readBitmap(const QString &path);

// A JPEG file decoded at full size in 24-bit colour. EFOpenError, or EJPEG with the decoder's
// message number.
QImage readJpeg(const QString &path);

// An icon file. EFOpenError, or EInvalidGraphic "Image icône incorrecte".
std::unique_ptr<TIcon> readIcon(const QString &path);

} // namespace ConversionReader
