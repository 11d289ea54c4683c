#pragma once

// Drop hooks for a widget that has no drag handling of its own (a picture, a panel):
// the drag-over step decides whether the drag is accepted there, the drop runs the
// target's action. Both are signals that come from Qt: connect them guarded. The source is the widget the
// drag came from in this program, or nullptr for a drag from another program. Only the widget's own area
// takes drops: over a control that it holds (a check box on a panel) the drag is
// refused, though Qt hands it on from that control, which takes none itself.

#include <QObject>

class QWidget;

class DropTarget : public QObject {
    Q_OBJECT
public:
    // Accepts drops on `widget` through the signals; the target lives as long as the widget.
    static DropTarget *attach(QWidget *widget);

Q_SIGNALS:
    // A listener that takes the drag over the widget sets `accept`.
    void dragOver(QObject *source, bool &accept);
    void dropped(QObject *source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DropTarget(QWidget *widget);
};
