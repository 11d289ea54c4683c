#pragma once

// A JPEG picture. Loading reads only the header (the size); the pixels are decoded
// when the picture is drawn, at the smallest scale 1/8 ... 8/8 that still covers the
// target, and kept while the object lives, so drawing again decodes nothing. The full
// size is decoded where the full size is asked for. A file cut short shows what could
// be read and grey below it. JPEG pictures are always opaque.

#include "platform/graphics/TGraphic.h"

#include <QSize>

class TJPEGImage : public TGraphic {
    Q_OBJECT

public:
    static constexpr int DefaultQuality = 90;

    int width() const override { return m_size.width(); }
    int height() const override { return m_size.height(); }
    bool empty() const override { return m_data.isEmpty(); }
    // A decoder error while drawing leaves the target untouched; see drawError().
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    void loadFromBytes(const QByteArray &bytes) override;
    void saveToFile(const QString &path) const override;
    bool canSave() const override { return true; }
    QImage toImage() const override { return fullImage(); }

    // The whole picture at full size in 24-bit colour; EJPEG when the data is damaged.
    QImage fullImage() const;
    // The picture decoded at scale n/8 or finer.
    QImage imageAtScale(int scaleNum) const;

    // Compresses `image` (baseline, colour, the library's defaults at `quality`).
    void assign(const QImage &image, int quality = DefaultQuality);

    const QByteArray &data() const { return m_data; }
    bool progressive() const { return m_progressive; }
    // How many times this picture's pixels were decoded, and at which scale the kept ones are.
    int decodeCount() const { return m_decodeCount; }
    int decodedScale() const { return m_decodedScale; }
    // The error text of the last failed decode while drawing; empty when none.
    const QString &drawError() const { return m_drawError; }

private:
    void setData(QByteArray data);

    QByteArray m_data;
    QSize m_size;
    bool m_progressive = false;
    mutable QImage m_decoded;
    mutable int m_decodedScale = 0;
    mutable int m_decodeCount = 0;
    mutable QString m_drawError;
};
