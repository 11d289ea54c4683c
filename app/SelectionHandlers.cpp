// The selection command handlers of the main window: each one names its pane
// and, for Copy and Move, the other pane as the target.

#include "app/TForm2.h"
#include "fileops/SelectionCommands.h"

#include <QCheckBox>

void TForm2::Copier1Click()
{
    auto from = pane1(), to = pane2();
    SelectionCommands::copySelection(from, to, jobs(), &undoHistory());
}

void TForm2::Copier2Click()
{
    auto from = pane2(), to = pane1();
    SelectionCommands::copySelection(from, to, jobs(), &undoHistory());
}

void TForm2::deplacer1Click()
{
    auto from = pane1(), to = pane2();
    SelectionCommands::moveSelection(from, to, jobs(), &undoHistory());
}

void TForm2::Deplacer2Click()
{
    auto from = pane2(), to = pane1();
    SelectionCommands::moveSelection(from, to, jobs(), &undoHistory());
}

void TForm2::effecer1Click()
{
    auto from = pane1(), other = pane2();
    SelectionCommands::deleteSelection(from, other, Warning->isChecked(), jobs(), {}, &undoHistory());
}

void TForm2::effacer2Click()
{
    auto from = pane2(), other = pane1();
    SelectionCommands::deleteSelection(from, other, Warning->isChecked(), jobs(), {}, &undoHistory());
}

void TForm2::renomer1Click()
{
    auto from = pane1();
    SelectionCommands::renameSelection(from, *SavePictureDialog1, jobs(), &undoHistory());
}

void TForm2::Renomer2Click()
{
    auto from = pane2();
    SelectionCommands::renameSelection(from, *SavePictureDialog1, jobs(), &undoHistory());
}

void TForm2::UndoClick()
{
    auto first = pane1(), second = pane2();
    SelectionCommands::undoLast(first, second, jobs(), undoHistory());
}
