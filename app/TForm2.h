#pragma once

// The main window: both panes, the two picture frames between them, the delete
// bin strip and the pane menus. It owns the controls and declares every named
// handler; the handlers of a subsystem are defined in that subsystem's folder
// (panes/, fileops/, tools/, print/), written once over a Pane.

#include "panes/Pane.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QMimeData;
class QFrame;
class QSplitter;
class QToolButton;
class TDriveComboBox;
class TExtDirectoryListBox;
class TFileListBox;
class TImage;
class TPopupMenu;
class TRadioGroup;
class TRegistry;
class TSavePictureDialog;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // The two panes, each a set of references to its own members.
    Pane pane1();
    Pane pane2();

    // Layout (design names).
    QWidget *Panel1 = nullptr;
    QWidget *Panel6 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QFrame *Panel20 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QWidget *Panel5 = nullptr;
    QFrame *Panel7 = nullptr;
    TDriveComboBox *lecteur = nullptr;
    QToolButton *BtnRacine = nullptr;
    QToolButton *BtnPrecRep = nullptr;
    QCheckBox *OptionStretch = nullptr;
    TRadioGroup *RadioExt1 = nullptr;
    TExtDirectoryListBox *repert_list = nullptr;
    QSplitter *Splitter4 = nullptr;
    TFileListBox *filtre_rep = nullptr;
    QFrame *Panel2 = nullptr;
    TImage *Image1 = nullptr;
    QSplitter *Splitter3 = nullptr;
    QFrame *Panel3 = nullptr;
    TImage *Image2 = nullptr;
    QFrame *Panel4 = nullptr;
    TImage *Image3 = nullptr;
    QCheckBox *Warning = nullptr;
    QFrame *Panel8 = nullptr;
    TDriveComboBox *lecteur2 = nullptr;
    QToolButton *BtnRacine2 = nullptr;
    QToolButton *BtnPrecRep2 = nullptr;
    QCheckBox *OptionStretch2 = nullptr;
    TRadioGroup *RadioExt2 = nullptr;
    TExtDirectoryListBox *repert_list2 = nullptr;
    QSplitter *Splitter5 = nullptr;
    TFileListBox *filtre_rep2 = nullptr;
    QComboBox *ListPath = nullptr;
    QComboBox *ListPath2 = nullptr;

    // The enlarged view, created on first use.
    QPointer<QScrollArea> ViewBox;
    QPointer<QLabel> PathLabel;

    // The pane menus.
    TPopupMenu *PopupMenu1 = nullptr;
    TPopupMenu *PopupMenu2 = nullptr;

    // The save dialog with a picture preview, shared by Rename, conversion and "Save with this size".
    TSavePictureDialog *SavePictureDialog1 = nullptr;

    // Cursor number 1: the flat hand used for panning in the enlarged view.
    QCursor HandCursor;

    // Pane paths: each pane's folder with a trailing separator.
    QString PanePath1;
    QString PanePath2;

    // Start-up and close.
    void FormCreate();
    void FormClose();
    void Panel20Resize();
    void readini();
    void writeini();

    // Pane navigation.
    void lecteurEnter();
    void lecteur2Enter();
    void lecteurChange();
    void lecteur2Change();
    void BtnRacineClick();
    void BtnRacine2Click();
    void BtnPrecRepClick();
    void BtnPrecRep2Click();
    void repert_listClick();
    void repert_list2Click();
    void repert_listChange();
    void repert_list2Change();
    void RadioExt1Click();
    void RadioExt2Click();
    void Update2Click();
    void Update1Click();

    // Pane preview and shell drop.
    void filtre_repChange();
    void filtre_rep2Change();
    void OptionStretchClick();
    void OptionStretch2Click();
    void dropFilesOnPane2(const QString &firstFileName);
    // Files dropped from the file manager: returns whether the drop held a local file.
    bool filesDropped(const QMimeData *data);

    // Commands on the selected files.
    void Copier1Click();
    void Copier2Click();
    void deplacer1Click();
    void Deplacer2Click();
    void effecer1Click();
    void effacer2Click();
    void renomer1Click();
    void Renomer2Click();

    // Format conversion.
    void convert(const QString &path);
    void convertico(const QString &path);
    void ConvertBmpJPG1Click();
    void ConvertBmpJPG2Click();
    void ConvertIcoBmp1Click();
    void convertIcoBmp2Click();

    // The desktop wallpaper.
    void SetWallpaper(const QString &path);
    void Makewallpaper1Click();
    void MakeWallpaper2Click();

    // Pane menus: their opening rules.
    void PopupMenu1Popup();
    void PopupMenu2Popup();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createLayout();
    void createPane1Column();
    void createCentreColumn();
    void createPane2Column();
    void createComponents();
    void connectHandlers();
    void setApplicationOptions();
    void fillFolderMemories();
    void restorePane(Pane pane, const QString &suffix, TRegistry &registry);
};
