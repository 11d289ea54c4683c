#pragma once

// The main window: both panes, the two picture frames between them, the delete
// bin strip and the pane menus. It makes the two Panes, which make their own
// controls, and declares every named handler; the handlers are defined in app/,
// one file per topic, each calling a subsystem (panes/, fileops/, tools/, print/)
// with the panes' roles set.
// Its making and wiring are in TForm2Startup.cpp, its layout in TForm2Layout.cpp.

#include "panes/Pane.h"
#include "tools/EnlargedView.h"

#include <QFont>
#include <QWidget>
#include <memory>

class QCheckBox;
class QDrag;
class QKeyEvent;
class QMouseEvent;
class QComboBox;
class QMimeData;
class QFrame;
class QSplitter;
class QToolButton;
class DeleteKey;
class Drives;
class JobRunner;
class UndoHistory;
class DecodePool;
class PictureReadAhead;
class Printers;
class TDriveComboBox;
class TExtDirectoryListBox;
class TFileListBox;
class TImage;
class TPopupMenu;
namespace PaneMenus {
struct Menus;
}
class TPreviewForm;
class TPrinterSetupDialog;
class TRadioGroup;
class TRegistry;
class TSavePictureDialog;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // The window prints through `printers` and shows `drives`, which the program makes once and
    // which outlive it.
    TForm2(Printers &printers, Drives &drives, QWidget *parent = nullptr);
    // A window with drives of its own, read from the mount table.
    explicit TForm2(Printers &printers, QWidget *parent = nullptr);
    // A window with a printer service of its own that lists the PDF printer alone and never asks the
    // print server: for windows that print nowhere else.
    explicit TForm2(Drives &drives, QWidget *parent = nullptr);
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // The printer service the print commands use.
    Printers &printers() const { return *m_printers; }
    // The drives the panes show, with the current folder of each.
    Drives &drives() const { return *m_drives; }
    // Runs the long commands, one at a time, off the window's thread.
    JobRunner &jobs() const { return *m_jobs; }
    // What the file commands did while the program runs, for Undo.
    UndoHistory &undoHistory() const { return *m_undoHistory; }
    // The enlarged view of either pane's picture.
    EnlargedView &enlargedView() const { return *m_enlargedView; }
    // The print preview window, created hidden on first need when start-up did not create it.
    TPreviewForm &previewForm();

    // The window's font at `pixelSize` (11 is 8 points at 96 dots per inch).
    static QFont designFont(int pixelSize);

    // The two panes, made with the window; each owns its controls, folder and read-ahead.
    Pane &pane1() const { return *m_pane1; }
    Pane &pane2() const { return *m_pane2; }
    // Pane 1 or 2 with the view-only items of its menu.
    EnlargedView::PaneView paneView(int pane);

    // Layout (design names). The panes' controls are theirs; these name them for the layout
    // and the tests, and no subsystem uses them.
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

    // The pane menus.
    TPopupMenu *PopupMenu1 = nullptr;
    TPopupMenu *PopupMenu2 = nullptr;
    // Their items that the program changes, kept when the menus were built.
    std::unique_ptr<PaneMenus::Menus> paneMenus;

    // The save dialog with a picture preview, shared by Rename, conversion and "Save with this size".
    TSavePictureDialog *SavePictureDialog1 = nullptr;

    // Printing: the printer-setup dialog, and the print preview window that start-up creates hidden
    // after this window.
    TPrinterSetupDialog *PrinterSetupDialog1 = nullptr;
    TPreviewForm *PreviewForm = nullptr;

    // The one pool that decodes pictures off the window's thread; made before the panes whose
    // read-aheads decode in it, and gone after them.
    std::unique_ptr<DecodePool> Decodes;
    // Each pane's next pictures, decoded while its current one is shown: the panes' own.
    PictureReadAhead *ReadAhead1 = nullptr;
    PictureReadAhead *ReadAhead2 = nullptr;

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
    void lecteurListChange();
    void lecteur2ListChange();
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
    void UndoClick();

    // Pane preview and shell drop.
    void filtre_repChange();
    void filtre_rep2Change();
    void OptionStretchClick();
    void OptionStretch2Click();
    void dropFilesOnPane2(const QString &firstFileName);
    // Files dropped from the file manager: returns whether the drop held a local file.
    bool filesDropped(const QMimeData *data);
    void openDroppedFiles(const QStringList &files);

    // Commands on the selected files.
    void Copier1Click();
    void Copier2Click();
    void deplacer1Click();
    void Deplacer2Click();
    void effecer1Click();
    void effacer2Click();
    void renomer1Click();
    void Renomer2Click();

    // Print commands.
    void Printimage1Click();
    void Printpicture2Click();
    void print21Click();
    void Printersetup1Click();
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

    // The enlarged view.
    void Image1DblClick(TImage *sender);
    void ScrollBox1Click();
    void Savewiththissize1Click();
    void Savewiththissize2Click();
    void Image1MouseDown(QMouseEvent *event);
    void Image2MouseDown(QMouseEvent *event);
    void Image1MouseMove(TImage *sender, QMouseEvent *event);
    void Image1MouseUp(TImage *sender, QMouseEvent *event);

    // Drag and drop between the file lists and onto the bin; keys in the file lists.
    void filtre_repMouseDown(QMouseEvent *event);
    void filtre_rep2MouseDown(QMouseEvent *event);
    bool filtre_repDragOver(QObject *source);
    bool filtre_rep2DragOver(QObject *source);
    void filtre_repDragDrop(QObject *source);
    void filtre_rep2DragDrop(QObject *source);
    bool Image3DragOver(QObject *source);
    void Image3DragDrop(QObject *source);
    void Image3Click();
    void filtre_repKeyUp(QKeyEvent *event);
    void filtre_rep2KeyUp(QKeyEvent *event);
    void filtre_repKeyPress(QKeyEvent *event);
    void filtre_rep2KeyPress(QKeyEvent *event);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm2(std::unique_ptr<Printers> ownPrinters, Printers *printers, std::unique_ptr<Drives> ownDrives,
        Drives *drives, QWidget *parent);
    void createLayout();
    void createCentreColumn();
    void createPanes();
    void createComponents();
    void connectHandlers();
    void connectViewHandlers();
    void connectDragHandlers();
    void connectKeyHandlers();
    void createPaneMenus();
    void setApplicationOptions();
    void fillFolderMemories();
    void restorePane(Pane &pane, const QString &suffix, TRegistry &registry);
    // The pane whose picture control `picture` is: pane 2's unless it is pane 1's.
    Pane &paneOfPicture(const QObject *picture) const;

    std::unique_ptr<Printers> m_ownPrinters;
    Printers *m_printers;
    std::unique_ptr<Drives> m_ownDrives;
    Drives *m_drives;
    // Before the view and the runner, which work over them and go first.
    std::unique_ptr<Pane> m_pane1;
    std::unique_ptr<Pane> m_pane2;
    std::unique_ptr<EnlargedView> m_enlargedView;
    // The Delete key of each pane's list; the window owns them.
    DeleteKey *m_deleteKey1 = nullptr;
    DeleteKey *m_deleteKey2 = nullptr;
    // Before the runner: a running undo still reads it while the runner stops it.
    std::unique_ptr<UndoHistory> m_undoHistory;
    // Last, so that a running job stops before any control it may still ask goes.
    std::unique_ptr<JobRunner> m_jobs;
};
