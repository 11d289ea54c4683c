// The main window's making and its life: the constructors, the components and the wiring of every
// handler to its control, the start-up that restores the panes, and the close that stores them.
// The class itself is declared alone in TForm2.h, so that the handlers' files, which this one
// wires, depend on the declaration and not on the file that calls them.

#include "app/TForm2.h"
#include "fileops/UndoHistory.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/FileDrop.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/DecodePool.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Drives.h"
#include "resources/ProgramPictures.h"
#include "tools/PaneMenus.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <exception>

TForm2::TForm2(Printers &printers, Drives &drives, QWidget *parent)
    : TForm2(nullptr, &printers, nullptr, &drives, parent)
{ }

TForm2::TForm2(Printers &printers, QWidget *parent)
    : TForm2(nullptr, &printers, std::make_unique<Drives>(), nullptr, parent)
{ }

TForm2::TForm2(Drives &drives, QWidget *parent)
    : TForm2(std::make_unique<Printers>(QStringList {}, true), nullptr, nullptr, &drives, parent)
{ }

TForm2::TForm2(QWidget *parent)
    : TForm2(std::make_unique<Printers>(QStringList {}, true), nullptr, std::make_unique<Drives>(), nullptr,
        parent)
{ }

TForm2::TForm2(std::unique_ptr<Printers> ownPrinters, Printers *printers, std::unique_ptr<Drives> ownDrives,
    Drives *drives, QWidget *parent)
    : QWidget(parent)
    , Decodes(std::make_unique<DecodePool>())
    , m_ownPrinters(std::move(ownPrinters))
    , m_printers(printers ? printers : m_ownPrinters.get())
    , m_ownDrives(std::move(ownDrives))
    , m_drives(drives ? drives : m_ownDrives.get())
    , m_undoHistory(std::make_unique<UndoHistory>())
    , m_jobs(std::make_unique<JobRunner>(this))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Brindlewick  1.03 - sort your pictures between two folders"));
    setWindowIcon(ProgramPictures::programIcon());
    setFont(designFont(11));
    // Design bounds: the client area is 628 x 439 at left 83, top 90.
    move(83, 90);
    resize(628, 439);

    createLayout();
    createComponents();
    connectHandlers();
    FormCreate();
}

TForm2::~TForm2()
{
    // The workers read files only, but nothing is decoded once the window is going.
    m_pane1->stopReadAhead();
    m_pane2->stopReadAhead();
}

void TForm2::createComponents()
{
    // Cursor number 1: the flat hand used for panning.
    m_enlargedView = std::make_unique<EnlargedView>(*this, *m_pane1, *m_pane2, ProgramPictures::handCursor());
    createPaneMenus();
    SavePictureDialog1 = new TSavePictureDialog(this);
    SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
    SavePictureDialog1->Filter = QStringLiteral(
        "Tout (*.gif;*.bmp;*.ico;*.emf;*.wmf)|*.gif;*.bmp;*.ico;*.emf;*.wmf|GIF Image (*.gif)|*.gif|"
        "Bitmaps (*.bmp)|*.bmp|Icônes (*.ico)|*.ico|MétaFichiers améliorés (*.emf)|*.emf|"
        "MetaFichiers (*.wmf)|*.wmf");
    PrinterSetupDialog1 = new TPrinterSetupDialog(printers(), this);
    PrinterSetupDialog1->setObjectName(QStringLiteral("PrinterSetupDialog1"));
}

void TForm2::connectHandlers()
{
    connect(lecteur, &TDriveComboBox::entered, this, guardedSlot(this, &TForm2::lecteurEnter));
    connect(lecteur2, &TDriveComboBox::entered, this, guardedSlot(this, &TForm2::lecteur2Enter));
    connect(lecteur, &TDriveComboBox::drivesListed, this, guardedSlot(this, &TForm2::lecteurListChange));
    connect(lecteur2, &TDriveComboBox::drivesListed, this, guardedSlot(this, &TForm2::lecteur2ListChange));
    // Unguarded: when the program changes drive, a failure of the pane's reading stops that caller.
    connect(lecteur, &TDriveComboBox::driveChanged, this, &TForm2::lecteurChange, Qt::DirectConnection);
    connect(lecteur2, &TDriveComboBox::driveChanged, this, &TForm2::lecteur2Change, Qt::DirectConnection);
    // Unguarded: when the program moves a folder list, a failure of the pane's reading stops that caller.
    connect(repert_list, &TDirectoryListBox::folderChanged, this, &TForm2::repert_listChange,
        Qt::DirectConnection);
    connect(repert_list2, &TDirectoryListBox::folderChanged, this, &TForm2::repert_list2Change,
        Qt::DirectConnection);
    connect(
        repert_list, &TDirectoryListBox::folderClicked, this, guardedSlot(this, &TForm2::repert_listClick));
    connect(
        repert_list2, &TDirectoryListBox::folderClicked, this, guardedSlot(this, &TForm2::repert_list2Click));
    // Unguarded: when the program sets a filter and the list cannot be read, the failure stops that caller.
    connect(RadioExt1, &TRadioGroup::itemClicked, this, &TForm2::RadioExt1Click, Qt::DirectConnection);
    connect(RadioExt2, &TRadioGroup::itemClicked, this, &TForm2::RadioExt2Click, Qt::DirectConnection);
    // Unguarded: a change the program causes lets a failure stop that caller, and the user's click
    // runs inside the list's own guard, which a failure leaves before the change that follows.
    connect(filtre_rep, &TFileListBox::listChanged, this, &TForm2::filtre_repChange, Qt::DirectConnection);
    connect(filtre_rep2, &TFileListBox::listChanged, this, &TForm2::filtre_rep2Change, Qt::DirectConnection);
    connect(filtre_rep, &TFileListBox::listClicked, this, &TForm2::filtre_repChange, Qt::DirectConnection);
    connect(filtre_rep2, &TFileListBox::listClicked, this, &TForm2::filtre_rep2Change, Qt::DirectConnection);

    connect(BtnRacine, &QToolButton::clicked, this, guardedSlot(this, &TForm2::BtnRacineClick));
    connect(BtnRacine2, &QToolButton::clicked, this, guardedSlot(this, &TForm2::BtnRacine2Click));
    connect(BtnPrecRep, &QToolButton::clicked, this, guardedSlot(this, &TForm2::BtnPrecRepClick));
    connect(BtnPrecRep2, &QToolButton::clicked, this, guardedSlot(this, &TForm2::BtnPrecRep2Click));
    connect(OptionStretch, &QCheckBox::toggled, this, guardedSlot(this, &TForm2::OptionStretchClick));
    connect(OptionStretch2, &QCheckBox::toggled, this, guardedSlot(this, &TForm2::OptionStretch2Click));
    connectViewHandlers();
    connectDragHandlers();
    connectKeyHandlers();
}

void TForm2::setApplicationOptions()
{
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(128, 255, 255));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
}

void TForm2::FormCreate()
{
    setApplicationOptions();
    // Files dropped from the file manager open in pane 2, wherever they land on the window.
    FileDrop::acceptDrops(this, [this](const QStringList &files) { openDroppedFiles(files); });
    // A restore that ends early is shown, and start-up still completes below, so that
    // no command can ever build a file name from an unset pane path.
    guarded([this] { readini(); });
    m_pane1->followFolderList();
    m_pane2->followFolderList();
    m_pane2->setButtonIcons(BtnRacine->icon(), BtnPrecRep->icon());
    fillFolderMemories();
    // The lists read their folders once they are placed: a list still on its first folder reads it now.
    // A start in a folder that cannot be read says so once; the lists then show its path.
    guarded([this] {
        std::exception_ptr first;
        for (Pane *pane : {m_pane1.get(), m_pane2.get()}) {
            try {
                pane->readPendingFolder();
            } catch (const Exception &) {
                if (!first)
                    first = std::current_exception();
            }
        }
        if (first)
            std::rethrow_exception(first);
    });
    for (Pane *pane : {m_pane1.get(), m_pane2.get()})
        pane->readPendingFiles();
}

void TForm2::fillFolderMemories()
{
    // One blank entry per drive, plus one: nothing is remembered yet.
    m_pane1->fillFolderMemory();
    m_pane2->fillFolderMemory();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    try {
        FormClose();
        event->accept();
    } catch (...) {
        // An error of the store keeps the window open.
        event->ignore();
        ErrorBox::report(std::current_exception());
    }
}

void TForm2::FormClose()
{
    writeini();
    if (m_enlargedView->box()) {
        // The pictures go home first: the view would otherwise take them with it.
        ScrollBox1Click();
        m_enlargedView->discard();
    }
    // A closed window needs no pictures ahead.
    m_pane1->stopReadAhead();
    m_pane2->stopReadAhead();
}
