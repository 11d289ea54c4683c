// Renders the program's 32 x 32 pixel-art icon as the PNG files of the desktop's icon theme,
// one per size: each pixel of the art grows to a square block at the smallest whole multiple
// that covers the size, and the result is smoothed down to the size, so the art keeps crisp
// edges at large sizes and stays readable at small ones.
//
// Usage: render_icons <output folder> <size>...   (writes <folder>/<size>x<size>/brindlewick.png)

#include "resources/glyphs/brindlewick.xpm.h"

#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <size>...\n", argv[0]);
        return 2;
    }
    const QImage art = QImage(brindlewick).convertToFormat(QImage::Format_ARGB32);
    if (art.isNull()) {
        std::fprintf(stderr, "the icon's art does not read\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const int multiple = (size + art.width() - 1) / art.width();
        QImage icon = art.scaled(art.size() * multiple, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (icon.width() != size)
            icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString sizeFolder = QStringLiteral("%1/%2x%2").arg(folder).arg(size);
        if (!QDir().mkpath(sizeFolder)
            || !icon.save(sizeFolder + QStringLiteral("/brindlewick.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon in %s\n", size, size, qPrintable(sizeFolder));
            return 1;
        }
    }
    return 0;
}
