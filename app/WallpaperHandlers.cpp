// The wallpaper command of each pane: the pane's current file, or nothing, which
// removes the wallpaper. The copy, its encoding and the desktop's tools run as a job, so a
// large picture or a slow desktop tool never freezes the window. The desktop's answer is not
// shown.

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/JobRunner.h"
#include "platform/desktop/Wallpaper.h"

void TForm2::SetWallpaper(const QString &path)
{
    jobs().start(JobKind::Wallpaper, 1, [path](JobProgress &progress) {
        progress.beginFile(0, path);
        (void)Wallpaper::set(path, progress);
    });
}

void TForm2::Makewallpaper1Click()
{
    SetWallpaper(filtre_rep->fileName());
}

void TForm2::MakeWallpaper2Click()
{
    SetWallpaper(filtre_rep2->fileName());
}
