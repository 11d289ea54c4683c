#pragma once

// The enlarged view: a pane's own picture control lifted out of its frame into
// a scrolling area over the whole window, at the picture's own size or zoomed,
// panned by dragging with the left button. Where a picture is, is where its
// parent is: the view's box or its pane's frame; nothing else records it. The
// view owns its state (the box and its path label, made on first use, the last
// pointer position and the hand cursor); the window owns one view.

#include "platform/controls/TScrollBox.h"

#include <QCursor>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>

class Pane;
class QMouseEvent;
class QWidget;
class TMenuItem;

class EnlargedView : public QObject {
    Q_OBJECT
public:
    // The two view-only items of a pane's menu: "Print Form" and "Save with this size".
    struct ViewItems {
        TMenuItem *printForm;
        TMenuItem *saveWithThisSize;
    };

    // A pane and what the view needs of it besides its controls.
    struct PaneView {
        Pane &pane;
        ViewItems items;
    };

    // The view covers `window` and shows the pictures of `first` and `second`, which outlive it;
    // `hand` is the cursor shown while panning.
    EnlargedView(QWidget &window, Pane &first, Pane &second, const QCursor &hand);

    // The scrolling area and its path label: null until the view is first opened.
    TScrollBox *box() const { return m_box; }
    QLabel *pathLabel() const { return m_pathLabel; }
    // The last pointer position over either picture, in that picture's coordinates.
    QPoint lastMouse() const { return m_lastMouse; }
    const QCursor &handCursor() const { return m_hand; }

    // Whether the pane's picture is in the view; the second asks it of a picture control.
    bool inView(const Pane &pane) const;
    bool inView(const QWidget &picture) const;

    // Opens the view for the pane's picture, or closes it when the picture is in it.
    // Nothing happens while the pane's list has no selected entry.
    void toggle(PaneView &target, PaneView &other);
    // Hides the view and puts every picture in it back into its frame, filling it: a click on the
    // view's background and Escape in either list. A picture left in the hidden view would stay
    // blank in its pane for every later selection.
    void close(PaneView &first, PaneView &second);
    // Escape in `own`'s list, once the view exists: closes it as above, and `own`'s picture fills its
    // frame again also when it was already out of the view, at its own size where a double click on
    // the other picture left it.
    void escape(PaneView &own, PaneView &other);
    // Deletes the box; the pictures must be back in their frames.
    void discard();

    // A press on the pane's picture: in its frame the left button begins a drag of the
    // pane's list; otherwise the press is remembered for panning.
    void pressOnPicture(Pane &pane, QMouseEvent *event);
    // A move over the pane's picture: follows the drag a press in its frame may have begun, and
    // pans the view while the left button is held over a picture larger than the window.
    void moveOverPicture(Pane &pane, QMouseEvent *event);
    // The release: a press in the frame that began no drag was a click.
    void releaseOverPicture(Pane &pane, QMouseEvent *event);

    // "+" and "-" typed in a pane's list while its picture is in the view.
    void zoom(Pane &pane, QChar key);
    // The wheel turned with Ctrl held over the view, `notches` away from the user: as many "+"
    // (or "-" toward the user) for the picture under the pointer, else the one on top.
    void zoomByWheel(int notches, QPoint at);
    // The zoom steps on one side, exact to the last pixel (a side of 100 grows to 105).
    static int zoomedIn(int side);
    static int zoomedOut(int side);

    // The application cursor: the hand while panning, the default otherwise.
    static void showHandCursor(const QCursor &hand);
    static void showDefaultCursor(const QCursor &hand);
    static bool handCursorShown(const QCursor &hand);

Q_SIGNALS:
    // A click on the view's uncovered background.
    void backgroundClicked();

private:
    void create();
    void liftIntoView(PaneView &target, PaneView &other);
    bool largerThanWindow(const Pane &pane) const;
    Pane *pictureAt(QPoint at) const;
    static void zoomPicture(Pane &pane, bool in);

    QWidget &m_window;
    Pane &m_first;
    Pane &m_second;
    QCursor m_hand;
    QPointer<TScrollBox> m_box;
    QPointer<QLabel> m_pathLabel;
    QPoint m_lastMouse;
};
