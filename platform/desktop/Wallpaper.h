#pragma once

// The desktop wallpaper. The picture is first copied into the program's data folder,
// so that moving or deleting the original does not blank the desktop; a picture of a
// kind that not every desktop shows (anything but JPEG and PNG) is stored as PNG. Then
// the desktop's strategy shows the copy. Nothing is ever shown to the user: whatever
// fails goes to the program's log.

#include <QString>

namespace Wallpaper {

// Shows `path` as the wallpaper, or removes the wallpaper when `path` is empty.
// True when the desktop holds the new setting; failures are logged, never thrown.
bool set(const QString &path);

// The folder where the shown copy is kept.
QString storageFolder();

// A plain black picture in that folder, made when first asked for: what a desktop that cannot
// be told to show no picture shows instead.
QString blankPicture();

} // namespace Wallpaper
