// The enlarged view's handlers of the main window: the pictures' double click,
// press, move and release, and the click on the view's background.

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "tools/EnlargedView.h"

#include <QMouseEvent>

using EnlargedView::paneView;

void TForm2::connectViewHandlers()
{
    Image1->OnDblClick = [this] { Image1DblClick(Image1); };
    Image2->OnDblClick = [this] { Image1DblClick(Image2); };
    Image1->OnMouseDown = [this](QMouseEvent *event) { Image1MouseDown(event); };
    Image2->OnMouseDown = [this](QMouseEvent *event) { Image2MouseDown(event); };
    for (TImage *image : {Image1, Image2}) {
        image->OnMouseMove = [this, image](QMouseEvent *event) { Image1MouseMove(image, event); };
        image->OnMouseUp = [this, image](QMouseEvent *event) { Image1MouseUp(image, event); };
    }
}

void TForm2::Image1DblClick(TImage *sender)
{
    const int pane = sender == Image1 ? 1 : 2;
    auto target = paneView(*this, pane), other = paneView(*this, 3 - pane);
    EnlargedView::toggle(*this, target, other);
}

void TForm2::ScrollBox1Click()
{
    auto first = paneView(*this, 1), second = paneView(*this, 2);
    EnlargedView::close(*this, first, second);
}

void TForm2::Image1MouseDown(QMouseEvent *event)
{
    auto pane = pane1();
    EnlargedView::pressOnPicture(*this, pane, event);
}

void TForm2::Image2MouseDown(QMouseEvent *event)
{
    auto pane = pane2();
    EnlargedView::pressOnPicture(*this, pane, event);
}

void TForm2::Image1MouseMove(TImage *sender, QMouseEvent *event)
{
    // A press on the picture in its frame may have begun a drag of the pane's list.
    TFileListBox &list = sender == Image1 ? *filtre_rep : *filtre_rep2;
    list.followPendingDrag(event->globalPosition().toPoint(), event->buttons());
    EnlargedView::moveOverPicture(*this, *sender, event);
}

void TForm2::Image1MouseUp(TImage *sender, QMouseEvent *event)
{
    TFileListBox &list = sender == Image1 ? *filtre_rep : *filtre_rep2;
    list.followPendingDrag(event->globalPosition().toPoint(), event->buttons()); // a click, no drag
    EnlargedView::releaseOverPicture(*this);
}
