// The conversion handlers of the main window.

#include "app/TForm2.h"
#include "panes/Pane.h"
#include "tools/Conversion.h"

void TForm2::convert(const QString &path)
{
    Conversion::convert(path, *SavePictureDialog1, &undoHistory());
}

void TForm2::convertico(const QString &path)
{
    Conversion::convertico(path, *SavePictureDialog1, &undoHistory());
}

void TForm2::ConvertBmpJPG1Click()
{
    Conversion::convertSelection(*SavePictureDialog1, *m_pane1, *m_pane2, jobs(), &undoHistory());
}

void TForm2::ConvertBmpJPG2Click()
{
    Conversion::convertSelection(*SavePictureDialog1, *m_pane2, *m_pane1, jobs(), &undoHistory());
}

// Works on the pane's one current file, not on its selection as ConvertBmpJPG1Click does, and goes
// through convertico() so that the shared save dialog and the undo history are passed in one
// place.
void TForm2::ConvertIcoBmp1Click()
{
    convertico(m_pane1->currentFile());
}

void TForm2::convertIcoBmp2Click()
{
    convertico(m_pane2->currentFile());
}
