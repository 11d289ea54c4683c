#pragma once

// A GIF picture (GIF87a and GIF89a). A picture of several frames plays by itself
// while it is shown and says so with changed() at every frame. Drawn transparent,
// its own transparent colour lets the background show through; drawn opaque, that
// colour is painted as it is.

#include "platform/graphics/TGraphic.h"

#include <QBuffer>
#include <QColor>
#include <memory>

class MappedFile;
class QMovie;

class TGIFImage : public TGraphic {
    Q_OBJECT

public:
    TGIFImage();
    ~TGIFImage() override;

    int width() const override { return m_size.width(); }
    int height() const override { return m_size.height(); }
    bool empty() const override { return m_frame.isNull(); }
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    void loadFromBytes(const QByteArray &bytes) override;
    QImage toImage() const override { return m_frame; }
    void setShown(bool shown) override;

    int frameCount() const { return m_frameCount; }
    int currentFrame() const;
    bool animating() const;
    // The colour of the first frame's transparent index; invalid when the picture has none.
    QColor transparentColor() const { return m_transparentColor; }
    const QImage &currentImage() const { return m_frame; }

    // The transparent colour that the GIF data names, read from its colour tables.
    static QColor readTransparentColor(const QByteArray &bytes);

protected:
    void loadFromMappedFile(const std::shared_ptr<const MappedFile> &file) override;

private:
    void onFrameChanged();

    QSize m_size;
    QImage m_frame;
    int m_frameCount = 0;
    QColor m_transparentColor;
    std::shared_ptr<const MappedFile> m_file; // what m_buffer reads, when loaded from a file
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QMovie> m_movie;
};
