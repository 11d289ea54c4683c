/*
 * Words a folder read's state as a translatable sentence and draws it over a list's bottom edge,
 * keeping nothing between calls.
 */
#include "platform/controls/ReadStateBand.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>

namespace ReadStateBand {

QString text(FolderReadState state, const QString &folder)
{
    switch (state) {
    case FolderReadState::Idle: return {};
    case FolderReadState::Reading:
        return QCoreApplication::translate("ReadStateBand", "Lecture de %1…").arg(folder);
    case FolderReadState::NotAnswering:
        return QCoreApplication::translate("ReadStateBand", "%1 ne répond pas").arg(folder);
    }
    return {};
}

// Call this inside the viewport's paint event, as Qt allows painting a widget only there.
void paint(QAbstractScrollArea &list, const QString &text)
{
    if (text.isEmpty())
        return;
    QWidget &viewport = *list.viewport();
    QPainter painter(&viewport);
    QRect band = viewport.rect();
    // QRect's bottom is inclusive: with a viewport 200 high and a font height of 16, top is 199 -
    // 20 = 179, a band of 21 rows.
    band.setTop(band.bottom() - list.fontMetrics().height() - 4);
    painter.fillRect(band, list.palette().brush(QPalette::ToolTipBase));
    painter.setPen(list.palette().color(QPalette::ToolTipText));
    painter.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        list.fontMetrics().elidedText(text, Qt::ElideMiddle, band.width() - 8));
}

} // namespace ReadStateBand
