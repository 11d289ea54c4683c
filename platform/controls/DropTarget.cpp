#include "platform/controls/DropTarget.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

namespace {

// A drag that a control held by the widget passed on, as controls without drops of their own
// do: it is over that control (a check box beside a bin), not over the widget's own area.
bool overAHeldControl(const QWidget &widget, const QDropEvent &event)
{
    return widget.childAt(event.position().toPoint()) != nullptr;
}

} // namespace

DropTarget::DropTarget(QWidget *widget)
    : QObject(widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

DropTarget *DropTarget::attach(QWidget *widget)
{
    return new DropTarget(widget);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent())
        return false;
    const auto &widget = static_cast<const QWidget &>(*watched);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        bool accept = false;
        if (!overAHeldControl(widget, *move))
            Q_EMIT dragOver(move->source(), accept);
        if (accept) {
            move->acceptProposedAction();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (overAHeldControl(widget, *drop)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        Q_EMIT dropped(drop->source());
        return true;
    }
    default: return false;
    }
}
