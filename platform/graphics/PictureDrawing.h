#pragma once

// A picture as a control draws it, taken from its graphic on the window's thread so that the
// drawing can be done again anywhere (a worker thread, a band of rows at a time) without the
// graphic: the decoded pixels shared with the graphic (never copied), where they go, and how.
// Drawn onto a QImage, a printer or a PDF writer, never onto a widget.
//
// Its draw() paints what the graphic's own draw() paints into the same target, pixel for pixel,
// whatever part of the device the painter reaches: a band drawn through a painter moved up by
// the band's top holds the rows of the whole drawing.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;
class TGraphic;

class PictureDrawing {
public:
    PictureDrawing() = default;

    // What `graphic` draws into `target` (transparent or opaque as the control says), smoothed
    // or not. A JPEG picture is decoded here at the scale it is drawn at (within the picture
    // budget: EJPEG beyond it), so that the drawing needs no decoder later.
    static PictureDrawing of(const TGraphic &graphic, const QRectF &target, bool transparent, bool smooth);

    bool empty() const { return m_image.isNull() && m_svg.isEmpty(); }
    const QRectF &target() const { return m_target; }
    // The bytes of decoded pixels it holds (shared with the graphic).
    qint64 pixelBytes() const { return m_image.sizeInBytes(); }

    // Never throws: nothing is drawn for an empty drawing.
    void draw(QPainter &painter) const;

private:
    QImage m_image;
    QByteArray m_svg; // a metafile, drawn as vectors at the target's size
    QRectF m_target;
    QColor m_fill; // painted under the picture when valid (an opaque GIF)
    bool m_smooth = false;
};
