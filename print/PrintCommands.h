#pragma once

// The main window's print commands, written once over a pane: the preview of a
// pane's picture, the print of the window with the enlarged picture, and the
// printer setup.

#include "panes/Pane.h"

class TForm2;
class TImage;
class TPreviewForm;

namespace PrintCommands {

// The two panes open the preview in a different order: pane 1 puts the trackbar back to 1 and
// maximises last; pane 2 maximises first and leaves the trackbar where it was.
enum class PreviewOrder { ResetTrackBar, KeepTrackBar };

// Marks `pane`'s picture, resets the scale, prepares the page and shows the preview modally.
// Does nothing when the pane has no current selected file.
void previewPicture(TForm2 &form, Pane &pane, PreviewOrder order);

// Prints the main window's client area, sized to the picture shown in the enlarged view.
void printForm(TForm2 &form);

// Whether `image` is shown in the enlarged view now.
bool inEnlargedView(TForm2 &form, TImage &image);

// The preview window, created hidden on first need when start-up did not create it.
TPreviewForm &previewForm(TForm2 &form);

} // namespace PrintCommands
