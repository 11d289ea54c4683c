#pragma once

// What every decoder's fuzz target does with one input: read it as a picture of the
// kind and, when it is accepted, draw it small and large, as a pane and the enlarged
// view would. The program's own errors are the expected outcome of bad input.

#include "platform/graphics/TGraphic.h"
#include "platform/sysutils/Exceptions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

namespace FuzzGraphic {

// Fonts and the SVG renderer want an application object; one lives for the whole run.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

template<class G> int run(const uint8_t *data, size_t size)
{
    ensureApplication();
    G graphic;
    try {
        graphic.loadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Exception &) {
        return 0;
    }
    for (const QSize target :
        {QSize(64, 48), QSize(qMin(graphic.width(), 2048), qMin(graphic.height(), 2048))}) {
        if (target.isEmpty())
            continue;
        QImage canvas(target, QImage::Format_RGB32);
        QPainter painter(&canvas);
        graphic.draw(painter, QRectF(canvas.rect()), true);
        graphic.draw(painter, QRectF(canvas.rect()), false);
    }
    return 0;
}

} // namespace FuzzGraphic
