#include "platform/controls/DropTarget.h"

#include "platform/desktop/ErrorBox.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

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
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        bool accept = false;
        guarded([&] { accept = OnDragOver && OnDragOver(move->source()); });
        if (accept) {
            move->acceptProposedAction();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (OnDragDrop)
            guarded([&] { OnDragDrop(drop->source()); });
        return true;
    }
    default: return false;
    }
}
