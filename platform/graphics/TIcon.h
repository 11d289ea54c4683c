#pragma once

// An icon (ICO file). Of the images an icon file holds, the one with the most
// colours is shown, at the standard icon size and never stretched; its own mask
// gives its transparency.

#include "platform/graphics/TGraphic.h"

#include <vector>

class TIcon : public TGraphic {
    Q_OBJECT

public:
    // The system's standard large-icon size.
    static constexpr int StandardSize = 32;

    // One entry of an icon file's directory.
    struct Entry {
        int width = 0;
        int height = 0;
        int bitCount = 0;
        quint32 offset = 0;
        quint32 size = 0;
        bool png = false;
    };

    int width() const override { return empty() ? 0 : StandardSize; }
    int height() const override { return empty() ? 0 : StandardSize; }
    bool empty() const override { return m_image.isNull(); }
    // Drawn at the standard size with its top-left corner at the target's.
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    void loadFromBytes(const QByteArray &bytes) override;
    QImage toImage() const override { return m_image; }

    // The image of the file that is shown, at its own size.
    const QImage &sourceImage() const { return m_source; }
    // Which of `entries` is shown: the most colours, then the size nearest the standard size.
    static int chooseEntry(const std::vector<Entry> &entries);

private:
    QImage m_source;
    QImage m_image; // at the standard size
};
