#pragma once

// A device-independent bitmap (BMP file). Drawn transparent, the colour of its
// bottom-left pixel lets the background show through. Written as an
// uncompressed Windows bitmap with a 40-byte information header.

#include "platform/graphics/TGraphic.h"

class QIODevice;

class TBitmap : public TGraphic {
    Q_OBJECT

public:
    TBitmap() = default;
    explicit TBitmap(QImage image);

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    bool empty() const override { return m_image.isNull(); }
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    void loadFromBytes(const QByteArray &bytes) override;
    void saveToFile(const QString &path) const override;
    bool canSave() const override { return true; }
    QImage toImage() const override { return m_image; }

    const QImage &image() const { return m_image; }
    void setImage(QImage image);

    // The pixels draw() paints: the picture, or drawn see-through its copy whose bottom-left
    // colour is transparent (made once, at the first such draw).
    const QImage &drawnImage(bool transparent) const;
    // The colour drawn see-through: the bottom-left pixel.
    QColor transparentColor() const;
    // The BMP file's bytes: 24 bits per pixel, bottom-up, no compression.
    QByteArray toBmpBytes() const;
    // Writes `image` as such a file into `device`, a strip of rows at a time. A device that
    // refuses bytes keeps its own error for its owner to report. A picture beyond the format
    // is refused before any byte is written (see checkWritable).
    static void writeBmp(const QImage &image, QIODevice &device);
    // The bytes of such a file for a picture of `size`, headers included.
    static qint64 bmpFileSize(QSize size);
    // The headers of such a file, and the bytes of each row (padded to four).
    static QByteArray bmpHeaders(QSize size);
    static qsizetype bmpStride(int width);
    // The file's size and its pixels' size are 32-bit fields: a picture whose file would pass
    // 4 GiB cannot be written without lying about them. EFCreateError saying so.
    static void checkWritable(QSize size);

protected:
    void loadFromPictureFile(const std::shared_ptr<const PictureFile> &file) override;

private:
    // `readable`: the header as the reader takes it, at the start of what `device` serves
    // (`size` bytes in all).
    void loadFrom(QIODevice &device, const QByteArray &readable, qint64 size);

    QImage m_image;
    mutable QImage m_masked; // the see-through copy, made at the first transparent draw
};
