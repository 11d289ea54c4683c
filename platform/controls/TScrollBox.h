#pragma once

// A scrolling container whose children sit in it directly, at free positions:
// the scroll ranges follow the children's extent, a scroll bar shows only while
// the content reaches beyond the visible area, and scrolling moves the children
// themselves. A child may be docked along the top at the full client width.
// A click on the uncovered background emits clicked(). The wheel anywhere over the
// box scrolls it as its bars would; with Ctrl held it is reported as zoomTurned().

#include <QPointer>
#include <QWidget>

class QScrollBar;

class TScrollBox : public QWidget {
    Q_OBJECT

public:
    explicit TScrollBox(QWidget *parent = nullptr);
    ~TScrollBox() override;

    QScrollBar *horzScrollBar() const { return m_horz; }
    QScrollBar *vertScrollBar() const { return m_vert; }
    // The scroll positions; a new one is clamped to the bar's range.
    int horzPosition() const;
    void setHorzPosition(int position);
    int vertPosition() const;
    void setVertPosition(int position);

    // The visible area, without the scroll bars shown.
    QRect clientRect() const;
    // Keeps this box over the parent's whole client area.
    void fillParent();
    // `child` lies along the top edge at the client width, scrolling with the content.
    void dockTop(QWidget *child);

Q_SIGNALS:
    // A left click that began and ended on the uncovered background. Listeners connect with
    // guardedSlot: the box is a Qt frame no exception may cross.
    void clicked();
    // The wheel turned with Ctrl held, in whole notches: positive away from the user. A
    // touchpad's small turns add up to a notch first, so one gesture is not ten notches.
    // `at` is the pointer's position in the box.
    void zoomTurned(int notches, QPoint at);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool isContent(const QObject *object) const;
    void watch(QObject *child);
    void updateRanges();
    void scrollContentTo(int horz, int vert);
    void placeDocked();
    void scrollByWheel(QWheelEvent *event);
    void zoomByWheel(const QWheelEvent *event);

    QScrollBar *m_horz = nullptr;
    QScrollBar *m_vert = nullptr;
    // The square between the two bars, in the box's background: the content would show there.
    QWidget *m_corner = nullptr;
    QPointer<QWidget> m_docked;
    // The scroll positions the children are placed for.
    QPoint m_offset;
    bool m_adjusting = false;
    bool m_pressedOnBackground = false;
    // What the wheel turned with Ctrl held since the last whole notch, in eighths of a degree.
    int m_zoomTurn = 0;
};
