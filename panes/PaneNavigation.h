#pragma once

// How a pane moves (the Pane's navigation is in PaneNavigation.cpp): the mask of each item of
// the extension choice.

#include <QString>

namespace PaneNavigation {

// The mask of the file list for each item of the extension choice.
QString maskForExtensionItem(int itemIndex);

} // namespace PaneNavigation
