#pragma once

// The desktop wallpaper. The picture is first copied into the program's data folder,
// so that moving or deleting the original does not blank the desktop; a picture of a
// kind that not every desktop shows (anything but JPEG and PNG) is stored as PNG, and a
// photo tagged as taken turned is stored turned upright, since not every desktop's tool
// reads the tag. Then
// the desktop's strategy shows the copy. Nothing is ever shown to the user: whatever
// fails goes to the program's log.
//
// The work runs on whichever thread calls it (QImage only, the desktop's tools run as
// processes waited for there), so a job can run it off the window's thread.

#include <QString>

class JobProgress;

namespace Wallpaper {

// Shows `path` as the wallpaper, or removes the wallpaper when `path` is empty.
// True when the desktop holds the new setting; failures are logged, never thrown.
// What is not a picture, or one beyond the picture budget, is refused (as the picture loader
// words it) before a byte is copied.
bool set(const QString &path);
// The same as a job's work: the bytes copied or rows encoded reported to `progress`; once it is
// cancelled, stops (EAbort) between two blocks, leaving no copy, or before the desktop's next
// tool call. A desktop already told keeps the copy it shows.
bool set(const QString &path, JobProgress &progress);

// The folder where the shown copy is kept.
QString storageFolder();

// A plain black picture in that folder, made when first asked for: what a desktop that cannot
// be told to show no picture shows instead.
QString blankPicture();

} // namespace Wallpaper
