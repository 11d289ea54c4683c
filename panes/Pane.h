#pragma once

// One pane of the main window: references to its own controls and its pane
// path. Every pane command is written once over a Pane; the pane-1 and pane-2
// handlers call it with the panes' roles set.

#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QToolButton;
class PictureReadAhead;
class TDriveComboBox;
class TExtDirectoryListBox;
class TFileListBox;
class TImage;
class TPopupMenu;
class TRadioGroup;

struct Pane {
    TDriveComboBox &lecteur;
    TExtDirectoryListBox &repertList;
    TFileListBox &fileList;
    TRadioGroup &radioExt;
    QCheckBox &optionStretch;
    QToolButton &btnRacine;
    QToolButton &btnPrecRep;
    QComboBox
        &listPath; // the folder last seen on each drive, by the selector's item index, with the drive's root
    QFrame &frame; // the picture frame
    TImage &image;
    TPopupMenu *popupMenu;
    QString &panePath;
    PictureReadAhead &readAhead; // the neighbours of the selected file, decoded ahead
};

// The pane path of a folder: the folder with a trailing separator, a root staying as it is.
QString panePathOf(const QString &folder);
