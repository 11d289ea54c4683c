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
        PreviewForm = new TPreviewForm(printers(), *Decodes, *m_pane1, *m_pane2, *this);
        PreviewForm->setJobs(&jobs());
    }
    return *PreviewForm;
}

void TForm2::Printimage1Click()
{
    printers().forWindow(&jobs());
    PrintCommands::previewPicture(
        previewForm(), *m_pane1, *m_pane2, PrintCommands::PreviewOrder::ResetTrackBar);
}

void TForm2::Printpicture2Click()
{
    printers().forWindow(&jobs());
    PrintCommands::previewPicture(
        previewForm(), *m_pane2, *m_pane1, PrintCommands::PreviewOrder::KeepTrackBar);
}

void TForm2::print21Click()
{
    PrintCommands::printForm(*this, enlargedView(), *m_pane1, *m_pane2, printers(), jobs());
}

// The preview and the printer setup use the printer service, which a running print job holds.
void TForm2::Printersetup1Click()
{
    printers().forWindow(&jobs());
    PrinterSetupDialog1->Execute();
}
