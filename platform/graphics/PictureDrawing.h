#pragma once

// A picture as a control draws it, taken from its graphic on the window's thread so that the
// drawing can be done again anywhere (a worker thread, a band of rows at a time) without the
// graphic: the decoded pixels shared with the graphic (never copied), where they go, and how.
// Drawn onto a QImage, a printer or a PDF writer, never onto a widget.
//
// Taking it costs the window a moment whatever the picture: a JPEG picture whose graphic does not
// hold its pixels at the drawn scale keeps only where its bytes are, and its first draw() decodes
// them (once, for every later draw and every copy of the drawing), on the thread that draws.
//
// Its draw() paints what the graphic's own draw() paints into the same target, pixel for pixel,
// whatever part of the device the painter reaches: a band drawn through a painter moved up by
// the band's top holds the rows of the whole drawing.
//
// A picture of the kinds decoded whole (HEIF, JPEG XL, PNG, WebP, TIFF) that holds fewer pixels than
// its own (waiting for them, or a thumbnail) keeps its bytes instead, and its first draw()
// decodes it whole, once, on the thread that draws; its EXIF block and colour profile come with it.
//
// A JPEG picture whose decoded size at the drawn scale passes a quarter of the picture budget
// (a few hundred bytes may claim 30000 x 30000 pixels) is not decoded whole: each draw() decodes
// the part of it that the painter's device shows, with a margin for the smoothing, so that a
// band costs its own rows only. Such a picture's pixels may then differ from the whole
// drawing's by the rounding of the smoothing at a band's edge.

#include "platform/graphics/DecodedPicture.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <memory>

class PictureFile;
class QPainter;
class TGraphic;

class PictureDrawing {
public:
    PictureDrawing() = default;

    // What `graphic` draws into `target` (transparent or opaque as the control says), smoothed
    // or not. Window's thread, where the graphic lives; it does not decode.
    static PictureDrawing of(const TGraphic &graphic, const QRectF &target, bool transparent, bool smooth);

    bool empty() const
    {
        return m_image.isNull() && m_svg.isEmpty() && !m_jpegPart && !m_jpegWhole && !m_decodedWhole;
    }
    const QRectF &target() const { return m_target; }
    // Nothing is drawn for an empty drawing. EJPEG when a JPEG picture, or the part of a large
    // one, cannot be decoded (beyond the picture budget among others). Any thread, also several
    // at once.
    void draw(QPainter &painter) const;

    // Whether the picture is of the kinds decoded whole, which carry their own markers.
    bool carriesMarkers() const { return bool(m_decodedWhole); }
    // What a JPEG written from such a picture keeps of it (decoded here when it is not yet); empty
    // for the other kinds. The errors of draw().
    JpegCodec::Markers carriedMarkers() const;

private:
    void drawJpegPart(QPainter &painter) const;

    // Where a JPEG picture's bytes are, and the scale it is drawn at.
    struct JpegSource {
        std::shared_ptr<const PictureFile> file;
        QByteArray bytes; // when it was not read from a file
        int scaleNum = 8;
        QSize scaled;
        QImage decodeRegion(QRect part) const;
        QImage decode() const;
    };
    // A JPEG picture decoded whole by the first draw.
    struct JpegWhole;
    QImage jpegWholeImage() const;

    std::shared_ptr<const JpegSource> m_jpegPart; // a large JPEG picture, decoded a part at a time
    std::shared_ptr<JpegWhole> m_jpegWhole;
    // A picture of the kinds decoded whole, made by the first draw when the graphic held less.
    struct DecodedWhole;
    const DecodedPicture &decodedWhole() const;
    std::shared_ptr<DecodedWhole> m_decodedWhole;
    QImage m_image;
    QByteArray m_svg; // a metafile, drawn as vectors at the target's size
    QRectF m_target;
    QColor m_fill; // painted under the picture when valid (an opaque GIF)
    bool m_smooth = false;
};
