#pragma once

// "Make wallpaper" of a pane: the pane's current file becomes the desktop's wallpaper, or, when
// there is none, the wallpaper is removed. The copy, its encoding and the desktop's tools run as
// a job, so a large picture or a slow desktop tool never freezes the window. The desktop's answer
// is not shown.

#include <QString>

class JobRunner;
class Pane;

namespace MakeWallpaper {

// Sets `path` as the wallpaper (an empty path removes it) as a job of `jobs`.
void set(const QString &path, JobRunner &jobs);
// The pane's current file, or nothing.
void fromPane(const Pane &pane, JobRunner &jobs);

} // namespace MakeWallpaper
