// The conversion handlers of the main window.

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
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
    auto pane = pane1(), other = pane2();
    Conversion::convertSelection(*SavePictureDialog1, pane, other, jobs(), &undoHistory());
}

void TForm2::ConvertBmpJPG2Click()
{
    auto pane = pane2(), other = pane1();
    Conversion::convertSelection(*SavePictureDialog1, pane, other, jobs(), &undoHistory());
}

void TForm2::ConvertIcoBmp1Click()
{
    convertico(filtre_rep->fileName());
}

void TForm2::convertIcoBmp2Click()
{
    convertico(filtre_rep2->fileName());
}
