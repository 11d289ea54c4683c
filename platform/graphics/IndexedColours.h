#pragma once

// Pictures from Qt's readers with a colour table (8 bits per pixel and fewer) may hold
// pixel values beyond the table that the file gave: Qt draws such a picture through the
// table without bounding the value, and reads past its end. Every picture from a reader
// goes through here before it is kept.

#include <QImage>

namespace IndexedColours {

// Gives an indexed picture all 256 table entries, black beyond the file's own; other
// pictures are returned as they are.
QImage withFullTable(QImage image);

} // namespace IndexedColours
