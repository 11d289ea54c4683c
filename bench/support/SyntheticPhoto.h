#pragma once

// Photo-like pictures made by the benchmarks themselves, so that every figure can be measured on
// a plain clone: broad gradients and waves under fine grain compress and decode as camera photos
// do, unlike flat test patterns.

#include "platform/graphics/JpegCodec.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <cmath>

namespace SyntheticPhoto {

// Different for each seed.
inline QImage make(int seed, QSize size = QSize(6000, 4000))
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) * 7919u + 1u);
    const double phase = seed * 0.7;
    const double width = size.width(), height = size.height();
    const auto clamp = [](double v) { return qBound(0, int(v), 255); };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double wave = 40 * std::sin(x / 170.0 + phase) * std::cos(y / 230.0 - phase);
            const int grain = int(random.bounded(24u)) - 12;
            line[x] = qRgb(clamp(x * 200.0 / width + wave + grain),
                clamp(y * 180.0 / height - wave + grain + 30), clamp(120 + wave + (seed * 23) % 80 + grain));
        }
    }
    return image;
}

// `count` baseline JPEG files at quality 90 in `folder`, of the sizes cameras and phones give;
// their paths, or none when one cannot be written.
inline QStringList writeJpegs(const QString &folder, int count)
{
    static const QSize sizes[] = {{6000, 4000}, {4032, 3024}, {1920, 1080}, {3000, 2000}};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(JpegCodec::encode(make(i, sizes[i % std::size(sizes)]), 90)) < 0)
            return {};
        paths << path;
    }
    return paths;
}

} // namespace SyntheticPhoto
