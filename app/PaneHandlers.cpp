// The pane navigation handlers of the main window: each one names its pane.

#include "app/TForm2.h"

void TForm2::lecteurEnter()
{
    m_pane1->rememberFolderOfDrive();
}

void TForm2::lecteur2Enter()
{
    m_pane2->rememberFolderOfDrive();
}

void TForm2::lecteurChange()
{
    m_pane1->returnToRememberedFolder();
}

void TForm2::lecteur2Change()
{
    m_pane2->returnToRememberedFolder();
}

// A volume came or went: the remembered folders stay with their drives.
void TForm2::lecteurListChange()
{
    m_pane1->keepFolderMemoryWithDrives();
}

void TForm2::lecteur2ListChange()
{
    m_pane2->keepFolderMemoryWithDrives();
}

void TForm2::BtnRacineClick()
{
    m_pane1->goToRoot();
}

void TForm2::BtnRacine2Click()
{
    m_pane2->goToRoot();
}

void TForm2::BtnPrecRepClick()
{
    m_pane1->goToParent();
}

void TForm2::BtnPrecRep2Click()
{
    m_pane2->goToParent();
}

void TForm2::repert_listClick()
{
    m_pane1->recoverFromMissingFile();
}

void TForm2::repert_list2Click()
{
    m_pane2->recoverFromMissingFile();
}

void TForm2::repert_listChange()
{
    m_pane1->followFolderList();
}

void TForm2::repert_list2Change()
{
    m_pane2->followFolderList();
}

void TForm2::RadioExt1Click()
{
    m_pane1->applyExtensionChoice();
}

void TForm2::RadioExt2Click()
{
    m_pane2->applyExtensionChoice();
}

// The item named Update2 sits in pane 1's menu and refreshes pane 1.
void TForm2::Update2Click()
{
    m_pane1->reread();
}

void TForm2::Update1Click()
{
    m_pane2->reread();
}
