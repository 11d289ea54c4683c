// The enlarged view's handlers of the main window: the pictures' double click,
// press, move and release, the click on the view's background, and "Save with
// this size", which closes the view after.

#include "app/TForm2.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"
#include "tools/PaneMenus.h"
#include "tools/SaveWithThisSize.h"

#include <QMouseEvent>

// Gives a pane's references together with its own two menu items, built afresh on each call. Any
// number other than 1 yields pane 2, so callers must pass 1 or 2.
EnlargedView::PaneView TForm2::paneView(int pane)
{
    if (pane == 1)
        return {pane1(), {paneMenus->pane1.printForm, paneMenus->pane1.saveWithThisSize}};
    return {pane2(), {paneMenus->pane2.printForm, paneMenus->pane2.saveWithThisSize}};
}

// Only pane 1 is tested: an object that is neither picture, null included, falls through to pane 2
// unless isPicture accepts it.
Pane &TForm2::paneOfPicture(const QObject *picture) const
{
    return m_pane1->isPicture(picture) ? *m_pane1 : *m_pane2;
}

void TForm2::connectViewHandlers()
{
    connect(m_enlargedView.get(), &EnlargedView::backgroundClicked, this,
        guardedSlot(this, &TForm2::ScrollBox1Click));
    connect(Image1, &TImage::mousePressed, this, guardedSlot(this, &TForm2::Image1MouseDown));
    connect(Image2, &TImage::mousePressed, this, guardedSlot(this, &TForm2::Image2MouseDown));
    // These handlers serve both pictures and need to know which one sent the signal, so lambdas
    // carry it. The image is captured by value because the connections outlive the loop variable.
    for (TImage *image : {Image1, Image2}) {
        connect(
            image, &TImage::doubleClicked, this, [this, image] { guarded([&] { Image1DblClick(image); }); });
        connect(image, &TImage::mouseMoved, this,
            [this, image](QMouseEvent *event) { guarded([&] { Image1MouseMove(image, event); }); });
        connect(image, &TImage::mouseReleased, this,
            [this, image](QMouseEvent *event) { guarded([&] { Image1MouseUp(image, event); }); });
    }
}

void TForm2::Image1DblClick(TImage *sender)
{
    // The pane is recognised by its address, and 3 - pane names the opposite one: 3 - 1 = 2 and 3
    // - 2 = 1.
    const int pane = &paneOfPicture(sender) == m_pane1.get() ? 1 : 2;
    auto target = paneView(pane), other = paneView(3 - pane);
    m_enlargedView->toggle(target, other);
}

// Besides the background click, FormClose runs this before it discards the view, and both save
// commands hand it on as their closing step.
void TForm2::ScrollBox1Click()
{
    auto first = paneView(1), second = paneView(2);
    m_enlargedView->close(first, second);
}

void TForm2::Image1MouseDown(QMouseEvent *event)
{
    m_enlargedView->pressOnPicture(*m_pane1, event);
}

void TForm2::Image2MouseDown(QMouseEvent *event)
{
    m_enlargedView->pressOnPicture(*m_pane2, event);
}

void TForm2::Image1MouseMove(TImage *sender, QMouseEvent *event)
{
    m_enlargedView->moveOverPicture(paneOfPicture(sender), event);
}

void TForm2::Image1MouseUp(TImage *sender, QMouseEvent *event)
{
    m_enlargedView->releaseOverPicture(paneOfPicture(sender), event);
}

// Closing the view is passed in as a callback, so save decides when it runs. Both panes' commands
// share the one SavePictureDialog1.
void TForm2::Savewiththissize1Click()
{
    SaveWithThisSize::save(
        *m_enlargedView, *SavePictureDialog1, *m_pane1, jobs(), [this] { ScrollBox1Click(); });
}

void TForm2::Savewiththissize2Click()
{
    SaveWithThisSize::save(
        *m_enlargedView, *SavePictureDialog1, *m_pane2, jobs(), [this] { ScrollBox1Click(); });
}
