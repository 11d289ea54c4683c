#pragma once

// The small pieces the main window's layout is made of, shared by the panes' columns and the
// centre column: a named control, a panel, the silver of the design, the design's font.

#include <QFont>
#include <QFrame>

namespace PaneLayout {

template<class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QFrame *panel(QWidget *parent, const char *name, QFrame::Shape shape = QFrame::NoFrame);
void paintSilver(QWidget *widget);

// The window's font at `pixelSize` (11 is 8 points at 96 dots per inch).
QFont designFont(int pixelSize);

} // namespace PaneLayout
