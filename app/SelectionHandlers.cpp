// The selection command handlers of the main window: each one names its pane
// and, for Copy and Move, the other pane as the target.

#include "app/TForm2.h"
#include "fileops/SelectionCommands.h"

#include <QCheckBox>

void TForm2::Copier1Click()
{
    SelectionCommands::copySelection(*m_pane1, *m_pane2, jobs(), &undoHistory());
}

void TForm2::Copier2Click()
{
    SelectionCommands::copySelection(*m_pane2, *m_pane1, jobs(), &undoHistory());
}

void TForm2::deplacer1Click()
{
    SelectionCommands::moveSelection(*m_pane1, *m_pane2, jobs(), &undoHistory());
}

void TForm2::Deplacer2Click()
{
    SelectionCommands::moveSelection(*m_pane2, *m_pane1, jobs(), &undoHistory());
}

void TForm2::effecer1Click()
{
    SelectionCommands::deleteSelection(*m_pane1, *m_pane2, Warning->isChecked(), jobs(), {}, &undoHistory());
}

void TForm2::effacer2Click()
{
    SelectionCommands::deleteSelection(*m_pane2, *m_pane1, Warning->isChecked(), jobs(), {}, &undoHistory());
}

void TForm2::renomer1Click()
{
    SelectionCommands::renameSelection(*m_pane1, *SavePictureDialog1, jobs(), &undoHistory());
}

void TForm2::Renomer2Click()
{
    SelectionCommands::renameSelection(*m_pane2, *SavePictureDialog1, jobs(), &undoHistory());
}

void TForm2::UndoClick()
{
    SelectionCommands::undoLast(*m_pane1, *m_pane2, jobs(), undoHistory());
}
