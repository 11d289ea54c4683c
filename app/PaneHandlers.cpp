// The pane navigation handlers of the main window: each one names its pane.

#include "app/TForm2.h"
#include "panes/PaneNavigation.h"

void TForm2::lecteurEnter()
{
    auto pane = pane1();
    PaneNavigation::rememberFolderOfDrive(pane);
}

void TForm2::lecteur2Enter()
{
    auto pane = pane2();
    PaneNavigation::rememberFolderOfDrive(pane);
}

void TForm2::lecteurChange()
{
    auto pane = pane1();
    PaneNavigation::returnToRememberedFolder(pane);
}

void TForm2::lecteur2Change()
{
    auto pane = pane2();
    PaneNavigation::returnToRememberedFolder(pane);
}

// A volume came or went: the remembered folders stay with their drives.
void TForm2::lecteurListChange()
{
    auto pane = pane1();
    PaneNavigation::keepFolderMemoryWithDrives(pane);
}

void TForm2::lecteur2ListChange()
{
    auto pane = pane2();
    PaneNavigation::keepFolderMemoryWithDrives(pane);
}

void TForm2::BtnRacineClick()
{
    auto pane = pane1();
    PaneNavigation::goToRoot(pane);
}

void TForm2::BtnRacine2Click()
{
    auto pane = pane2();
    PaneNavigation::goToRoot(pane);
}

void TForm2::BtnPrecRepClick()
{
    auto pane = pane1();
    PaneNavigation::goToParent(pane);
}

void TForm2::BtnPrecRep2Click()
{
    auto pane = pane2();
    PaneNavigation::goToParent(pane);
}

void TForm2::repert_listClick()
{
    auto pane = pane1();
    PaneNavigation::recoverFromMissingFile(pane);
}

void TForm2::repert_list2Click()
{
    auto pane = pane2();
    PaneNavigation::recoverFromMissingFile(pane);
}

void TForm2::repert_listChange()
{
    auto pane = pane1();
    PaneNavigation::followFolderList(pane);
}

void TForm2::repert_list2Change()
{
    auto pane = pane2();
    PaneNavigation::followFolderList(pane);
}

void TForm2::RadioExt1Click()
{
    auto pane = pane1();
    PaneNavigation::applyExtensionChoice(pane);
}

void TForm2::RadioExt2Click()
{
    auto pane = pane2();
    PaneNavigation::applyExtensionChoice(pane);
}

// The item named Update2 sits in pane 1's menu and refreshes pane 1.
void TForm2::Update2Click()
{
    auto pane = pane1();
    PaneNavigation::refresh(pane);
}

void TForm2::Update1Click()
{
    auto pane = pane2();
    PaneNavigation::refresh(pane);
}
