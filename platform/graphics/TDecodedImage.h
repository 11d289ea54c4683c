#pragma once

// The common part of the pictures that their library decodes whole when they are read (HEIF,
// AVIF, JPEG XL, and PNG, WebP and TIFF through Qt's readers): upright pixels held at their
// natural size, alpha included. Drawn transparent, the alpha lets what lies beneath show, as a
// transparent GIF's colour does; drawn opaque, white shows through it.

#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/TGraphic.h"

class TDecodedImage : public TGraphic {
    Q_OBJECT

public:
    int width() const override { return m_picture.image.width(); }
    int height() const override { return m_picture.image.height(); }
    bool empty() const override { return m_picture.image.isNull(); }
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    QImage toImage() const override { return m_picture.image; }

    bool hasAlpha() const { return m_picture.image.hasAlphaChannel(); }
    // What a JPEG written from this picture keeps of it.
    const JpegCodec::Markers &carriedMarkers() const { return m_picture.carried; }

protected:
    void setPicture(DecodedPicture picture);
    // A new frame of a picture that moves.
    void setFrame(const QImage &frame);

private:
    DecodedPicture m_picture;
};
