#pragma once

// A metafile (WMF or EMF). The metafile is turned into SVG once when it is read
// (libwmf for WMF, libemf2svg for EMF) and the SVG is drawn at any size. The
// natural size comes from the metafile's header, at the screen's 96 pixels per inch.

#include "platform/graphics/TGraphic.h"

#include <QSize>
#include <memory>

class QSvgRenderer;

class TMetafile : public TGraphic {
    Q_OBJECT

public:
    TMetafile();
    ~TMetafile() override;

    int width() const override { return m_size.width(); }
    int height() const override { return m_size.height(); }
    bool empty() const override { return !m_renderer; }
    // Keeps its own transparency: what it does not paint stays as it was.
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    // Reads a WMF (placeable or not) or an EMF, told apart by their headers.
    void loadFromBytes(const QByteArray &bytes) override;

    bool isEnhanced() const { return m_enhanced; }
    const QByteArray &svg() const { return m_svg; }

private:
    QSize m_size;
    bool m_enhanced = false;
    QByteArray m_svg;
    std::unique_ptr<QSvgRenderer> m_renderer;
};
