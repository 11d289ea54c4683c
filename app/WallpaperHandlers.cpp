// The wallpaper command of each pane (tools/MakeWallpaper).

#include "app/TForm2.h"
#include "tools/MakeWallpaper.h"

void TForm2::SetWallpaper(const QString &path)
{
    MakeWallpaper::set(path, jobs());
}

void TForm2::Makewallpaper1Click()
{
    MakeWallpaper::fromPane(*m_pane1, jobs());
}

void TForm2::MakeWallpaper2Click()
{
    MakeWallpaper::fromPane(*m_pane2, jobs());
}
