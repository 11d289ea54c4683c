#pragma once

// How a pane moves: drive choice with a folder remembered per drive, root and
// parent buttons, the folder list, the extension choice and the refresh.

#include "panes/Pane.h"

namespace PaneNavigation {

// The mask of the file list for each item of the extension choice.
QString maskForExtensionItem(int itemIndex);

// One blank entry per listed drive plus one, each entry kept with its drive's root.
void fillFolderMemory(Pane &pane);
// The drive selector listed the drives again: each remembered folder follows its drive's new index.
void keepFolderMemoryWithDrives(Pane &pane);
void rememberFolderOfDrive(Pane &pane); // focus enters the drive selector
void returnToRememberedFolder(Pane &pane); // the drive selector changed
void goToRoot(Pane &pane);
void goToParent(Pane &pane);
void recoverFromMissingFile(Pane &pane); // the folder list was clicked
void followFolderList(Pane &pane); // the folder list changed
void applyExtensionChoice(Pane &pane);
void refresh(Pane &pane);

} // namespace PaneNavigation
