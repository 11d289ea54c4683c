#pragma once

// The main window's print commands, written once over a pane: the preview of a
// pane's picture, the print of the window with the enlarged picture, and the
// printer setup.

class EnlargedView;
class JobRunner;
class Pane;
class Printers;
class QWidget;
class TPreviewForm;

namespace PrintCommands {

// The two panes open the preview in a different order: pane 1 puts the trackbar back to 1 and
// maximises last; pane 2 maximises first and leaves the trackbar where it was.
enum class PreviewOrder { ResetTrackBar, KeepTrackBar };

// Marks `pane`'s picture (and unmarks the `other` pane's), resets the scale, prepares the page and
// shows `preview` modally. Does nothing when the pane has no current selected file.
void previewPicture(TPreviewForm &preview, Pane &pane, Pane &other, PreviewOrder order);

// Prints the client area of `window` through `printers` as a job of `jobs`, sized to the picture of
// `first` or `second` shown in `enlarged`, the window's enlarged view; the window gets its size,
// colour and caption back once the job has ended, whatever its end.
void printForm(QWidget &window, const EnlargedView &enlarged, const Pane &first, const Pane &second,
    Printers &printers, JobRunner &jobs);

} // namespace PrintCommands
