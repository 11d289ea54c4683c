#pragma once

// The enlarged view: the pane's own picture control lifted out of its frame into
// a scrolling area over the whole window, at the picture's own size or zoomed,
// panned by dragging with the left button. Where a picture is, is where its
// parent is: the view (`ViewBox`) or its pane's frame; nothing else records it.

#include "panes/Pane.h"

class QCursor;
class QMouseEvent;
class TForm2;
class TMenuItem;

namespace EnlargedView {

// The two view-only items of a pane's menu: "Print Form" and "Save with this size".
struct ViewItems {
    TMenuItem *printForm;
    TMenuItem *saveWithThisSize;
};

// A pane and what the view needs of it besides its controls.
struct PaneView {
    Pane pane;
    ViewItems items;
};

// Pane 1 or 2 of the window with its view-only items.
PaneView paneView(TForm2 &form, int pane);

bool inView(const TForm2 &form, const TImage &image);

// Opens the view for the pane's picture, or closes it when the picture is in it.
// Nothing happens while the pane's list has no selected entry.
void toggle(TForm2 &form, PaneView &target, PaneView &other);
// Hides the view and puts every picture in it back into its frame, filling it: a click on the
// view's background and Escape in either list. A picture left in the hidden view would stay
// blank in its pane for every later selection.
void close(TForm2 &form, PaneView &first, PaneView &second);

// A press on the pane's picture: in its frame the left button begins a drag of the
// pane's list; otherwise the press is remembered for panning.
void pressOnPicture(TForm2 &form, Pane &pane, QMouseEvent *event);
// A move over either picture: pans the view while the left button is held over a
// picture larger than the window.
void moveOverPicture(TForm2 &form, TImage &image, QMouseEvent *event);
void releaseOverPicture(TForm2 &form);

// "+" and "-" typed in a pane's list while its picture is in the view.
void zoom(TForm2 &form, Pane &pane, QChar key);
// The zoom steps on one side, exact to the last pixel (a side of 100 grows to 105).
int zoomedIn(int side);
int zoomedOut(int side);

// The application cursor: the hand while panning, the default otherwise.
void showHandCursor(const QCursor &hand);
void showDefaultCursor(const QCursor &hand);
bool handCursorShown(const QCursor &hand);

} // namespace EnlargedView
