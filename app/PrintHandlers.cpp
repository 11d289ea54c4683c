// The print handlers of the main window: the preview of a pane's picture, the print of the
// window with the enlarged picture, and the printer setup.

#include "app/TForm2.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/PrintDialogs.h"
#include "print/Preview.h"
#include "print/PrintCommands.h"

TPreviewForm &TForm2::previewForm()
{
    if (!PreviewForm) {
        PreviewForm = new TPreviewForm(printers(), *Decodes, *Image1, *Image2, *this);
        PreviewForm->setJobs(&jobs());
    }
    return *PreviewForm;
}

void TForm2::Printimage1Click()
{
    jobs().refuseWhileBusy();
    auto pane = pane1(), other = pane2();
    PrintCommands::previewPicture(previewForm(), pane, other, PrintCommands::PreviewOrder::ResetTrackBar);
}

void TForm2::Printpicture2Click()
{
    jobs().refuseWhileBusy();
    auto pane = pane2(), other = pane1();
    PrintCommands::previewPicture(previewForm(), pane, other, PrintCommands::PreviewOrder::KeepTrackBar);
}

void TForm2::print21Click()
{
    PrintCommands::printForm(*this, enlargedView(), *Image1, *Image2, printers(), jobs());
}

// The preview and the printer setup use the printer service, which a running print job holds.
void TForm2::Printersetup1Click()
{
    jobs().refuseWhileBusy();
    PrinterSetupDialog1->Execute();
}
