#pragma once

// Drop hooks for a widget that has no drag handling of its own (a picture, a panel):
// the drag-over step decides whether the drag is accepted there, the drop runs the
// target's action. Both run guarded. The source is the widget the drag came from in
// this program, or nullptr for a drag from another program. Only the widget's own area
// takes drops: over a control that it holds (a check box on a panel) the drag is
// refused, though Qt hands it on from that control, which takes none itself.

#include <QObject>
#include <functional>

class QWidget;

class DropTarget : public QObject {
public:
    // Accepts drops on `widget` through the hooks; the hooks live as long as the widget.
    static DropTarget *attach(QWidget *widget);

    std::function<bool(QObject *source)> OnDragOver;
    std::function<void(QObject *source)> OnDragDrop;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DropTarget(QWidget *widget);
};
