#pragma once

// One pane of the main window, made twice: its column (drive selector, root and parent buttons,
// Stretch box, extension choice, folder list over file list, the folder remembered per drive),
// its picture frame in the centre column, its folder path and its read-ahead. It makes and keeps
// its controls; the commands of the subsystems ask it what they need (the selected names, the
// current file, the folder, a re-read) and never see the controls themselves. The pane-1 and
// pane-2 handlers call it with the panes' roles set.

#include "platform/graphics/PictureReadAhead.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Drives;
class QCheckBox;
class QComboBox;
class QFrame;
class QIcon;
class QLabel;
class QObject;
class QSplitter;
class QToolButton;
class QWidget;
class PictureDrawing;
class TDriveComboBox;
class TExtDirectoryListBox;
class TFileListBox;
class TImage;
class TPicture;
class TPopupMenu;
class TRadioGroup;

// The design values and the layout's names that tell pane 1's column and frame from pane 2's.
struct PaneDesign {
    const char *panelName;
    const char *headerName;
    int headerHeight;
    int headerLeft;
    int stretchTop;
    // The drive selector, the root and parent buttons, the Stretch box, the extension choice.
    const char *headerControls[5];
    const char *splitterName;
    const char *folderListName;
    const char *fileListName;
    int folderListHeight;
    int fileListHeight;
    const char *folderMemoryName;
    const char *frameName;
    const char *pictureName;
};

// The controls a pane made, handed once to the window that places them and keeps them under
// their design names; the pane itself offers none of them.
struct PaneWidgets {
    QWidget *column = nullptr;
    QFrame *header = nullptr;
    TDriveComboBox *drive = nullptr;
    QToolButton *root = nullptr;
    QToolButton *parentFolder = nullptr;
    QCheckBox *stretch = nullptr;
    TRadioGroup *extensions = nullptr;
    QSplitter *splitter = nullptr;
    TExtDirectoryListBox *folders = nullptr;
    TFileListBox *files = nullptr;
    QComboBox *folderMemory = nullptr;
    QFrame *frame = nullptr;
    TImage *picture = nullptr;
};

class Pane {
public:
    // Makes the pane's column, parentless until the window places it, and its picture frame in
    // `frames`, the centre column; `made` receives the controls.
    // Its read-ahead decodes in `decodes`, which outlives the pane.
    Pane(Drives &drives, DecodePool &decodes, const PaneDesign &design, QWidget &frames, PaneWidgets &made);
    // The controls go with the window that holds them; the read-ahead stops here.
    ~Pane();
    Pane(const Pane &) = delete;
    Pane &operator=(const Pane &) = delete;

    void setButtonIcons(const QIcon &root, const QIcon &parentFolder);

    // The pane's folder, with a trailing separator.
    QString path() const { return m_path; }
    // The folder the folder list is on, and the one whose files the file list shows, as each spells it.
    QString folder() const;
    QString filesFolder() const;
    // The root of the chosen drive.
    QString drive() const;
    // The names of the selected entries, top to bottom.
    QStringList selectedNames() const;
    bool anySelected() const;
    // The focused entry joined to the folder; empty when there is none.
    QString currentFile() const;
    // Reads the file list again.
    void reread();
    // The neighbours of the current file, decoded ahead.
    PictureReadAhead &readAhead() const { return *m_readAhead; }
    void stopReadAhead();

    // Navigation (PaneNavigation.cpp).
    // Opens `drive` at `folder`, both as stored at the last close; a drive no longer listed, a folder
    // that is not absolute or cannot be read opens the current folder instead, silently.
    void open(const QString &drive, const QString &folder);
    // Reads the folder the list was placed on at start-up, once shown; the file list likewise.
    void readPendingFolder();
    void readPendingFiles();
    // One blank entry per listed drive plus one, each entry kept with its drive's root.
    void fillFolderMemory();
    // The drive selector listed the drives again: each remembered folder follows its drive's new index.
    void keepFolderMemoryWithDrives();
    void rememberFolderOfDrive(); // focus enters the drive selector
    void returnToRememberedFolder(); // the drive selector changed
    void goToRoot();
    void goToParent();
    void recoverFromMissingFile(); // the folder list was clicked
    void followFolderList(); // the folder list changed
    void applyExtensionChoice();

    // Preview (PanePreview.cpp).
    // The scale n/8 at which the pane will draw a JPEG picture of a given natural size, as a
    // selection now would: stretched to its control in the frame, or at its own size.
    PictureReadAhead::ScaleRule shownScale() const;
    // Has the neighbours of the current file decoded ahead at the scale the pane shows, and the
    // current file itself when only a part of it shows.
    void readAround();
    // Loads the selected file into the picture and decides the stretch; `pathLabel` is the enlarged
    // view's caption once that exists.
    void showSelection(QLabel *pathLabel);
    // The picture's stretch follows the Stretch box.
    void applyStretchBox();
    // Opens the folder of a dropped file and shows the file's picture.
    void openDroppedFile(const QString &fileName);

    // The picture, for the enlarged view, the print and "Save with this size".
    // Whether `object` is this pane's picture control, and whether that control sits in `parent`.
    bool isPicture(const QObject *object) const;
    bool pictureIn(const QWidget &parent) const;
    // Takes the picture out of its frame into `box` at the same offset from the visible corner, on
    // top, at its own size.
    void liftPictureInto(QWidget &box);
    // Puts the picture back into its frame, keeping its visibility. Filling, it joins the frame's
    // layout; otherwise it stays at its own size and position, cut off at the frame's edges.
    void putPictureIntoFrame(bool fill);
    bool pictureVisible() const;
    // The control's size and place, and the natural size of the picture it shows.
    QSize pictureSize() const;
    QRect pictureGeometry() const;
    QSize naturalPictureSize() const;
    // The picture drawn stretched at `size`, as a zoom shows it; at the picture's own size, as the
    // view first shows it.
    void showPictureAt(QSize size);
    void showPictureAtOwnSize();
    void setPictureAutoSize(bool on);
    const TPicture &picture() const;
    PictureDrawing pictureDrawing() const;
    // Marks the picture as the one the print preview prints.
    void markForPrint(bool marked);
    bool markedForPrint() const;

    // Drags, keys and the menu of the pane's list.
    // Whether `object`, a drag's source, is this pane's file list.
    bool isFileList(const QObject *object) const;
    // A press on the picture in its frame begins a drag of the list from `globalPos`; the moves and
    // the release of that press follow it.
    void beginDragFromPicture(QPoint globalPos);
    void followPendingDrag(QPoint globalPos, Qt::MouseButtons buttons);
    // The list's drag cursor number.
    int dragCursor() const;
    void setDragCursor(int number);
    // The list's and the picture's context menu, and the list's shortcuts.
    void attachMenu(TPopupMenu &menu);
    // `filter` sees the list's key presses before the list does.
    void watchListKeys(QObject &filter);

private:
    void makeColumn(Drives &drives, const PaneDesign &design, PaneWidgets &made);
    void makePicture(QWidget &frames, const PaneDesign &design);
    void fillFolderMemory(const QHash<QString, QString> &rememberedByRoot);
    void loadShown(const QString &fileName, std::function<void()> then = {});

    TDriveComboBox *m_drive = nullptr;
    TExtDirectoryListBox *m_folders = nullptr;
    TFileListBox *m_files = nullptr;
    TRadioGroup *m_extensions = nullptr;
    QCheckBox *m_stretch = nullptr;
    QToolButton *m_root = nullptr;
    QToolButton *m_parentFolder = nullptr;
    // The folder last seen on each drive, by the selector's item index, with the drive's root.
    QComboBox *m_folderMemory = nullptr;
    QFrame *m_frame = nullptr;
    TImage *m_picture = nullptr;
    QString m_path;
    std::shared_ptr<PictureReadAhead> m_readAhead;
};
