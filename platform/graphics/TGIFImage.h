#pragma once

// A GIF picture (GIF87a and GIF89a). A picture of several frames plays by itself
// while it is shown and says so with changed() at every frame. Drawn transparent,
// its own transparent colour lets the background show through; drawn opaque, that
// colour is painted as it is.
//
// A canvas far larger than its file's codes can paint (26 bytes may claim 16383 x 16383
// pixels) keeps its first frame only, at the coarser scale that fits what any file may take:
// it shows and prints at its claimed size, stretched, and does not play.

#include "platform/graphics/TGraphic.h"

#include <QColor>
#include <memory>

class PictureFile;
class QIODevice;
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
    void loadFromPictureFile(const std::shared_ptr<const PictureFile> &file) override;

private:
    void onFrameChanged();
    // `head`: the file's first bytes, enough for the colour tables up to the first frame.
    void loadFromDevice(std::unique_ptr<QIODevice> device, const QByteArray &head);
    void loadReduced(QIODevice &device, QSize claimed, const QByteArray &head);

    QSize m_size;
    QImage m_frame;
    int m_frameCount = 0;
    QColor m_transparentColor;
    std::unique_ptr<QIODevice> m_device; // the movie reads its frames from it while it plays
    std::unique_ptr<QMovie> m_movie;
};
