#pragma once

// Metafile to SVG, the form in which the picture classes draw metafiles.

#include <QByteArray>
#include <QSize>

namespace MetafileConversion {

struct Result {
    QByteArray svg;
    QSize naturalSize; // pixels at 96 per inch
};

// True when `bytes` begin with an enhanced metafile header.
bool isEnhancedMetafile(const QByteArray &bytes);

// Both throw EInvalidGraphic("Métafichier incorrect") for what is not a metafile of the kind.
Result fromWmf(const QByteArray &bytes);
Result fromEmf(const QByteArray &bytes);

} // namespace MetafileConversion
