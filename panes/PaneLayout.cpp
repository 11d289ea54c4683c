#include "panes/PaneLayout.h"

#include <QPalette>

namespace PaneLayout {

QFrame *panel(QWidget *parent, const char *name, QFrame::Shape shape)
{
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameShape(shape);
    return frame;
}

void paintSilver(QWidget *widget)
{
    const QColor silver(192, 192, 192);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, silver);
    palette.setColor(QPalette::Window, silver);
    palette.setColor(QPalette::Button, silver);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The design's captions were measured in a narrow sans serif of 8 points. Where that face is
// missing, Debian's default sans serif is wide enough to cut "Warning delete" off its check box;
// the faces that share Arial's widths keep every caption inside its control.
QFont designFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
        QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace PaneLayout
