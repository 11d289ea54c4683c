#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/graphics/PictureReadAhead.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

// The panes' roles: each pane as the set of references that the pane commands work over.

Pane TForm2::pane1()
{
    return Pane {*lecteur, *repert_list, *filtre_rep, *RadioExt1, *OptionStretch, *BtnRacine, *BtnPrecRep,
        *ListPath, *Panel2, *Image1, PopupMenu1, PanePath1, *ReadAhead1};
}

Pane TForm2::pane2()
{
    return Pane {*lecteur2, *repert_list2, *filtre_rep2, *RadioExt2, *OptionStretch2, *BtnRacine2,
        *BtnPrecRep2, *ListPath2, *Panel3, *Image2, PopupMenu2, PanePath2, *ReadAhead2};
}
