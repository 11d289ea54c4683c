// The wallpaper command of each pane: the pane's current file, or nothing, which
// removes the wallpaper. The desktop's answer is not shown.

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "platform/desktop/Wallpaper.h"

void TForm2::SetWallpaper(const QString &path)
{
    (void)Wallpaper::set(path);
}

void TForm2::Makewallpaper1Click()
{
    SetWallpaper(filtre_rep->fileName());
}

void TForm2::MakeWallpaper2Click()
{
    SetWallpaper(filtre_rep2->fileName());
}
