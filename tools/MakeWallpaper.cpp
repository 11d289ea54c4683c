/*
 * Both entry points lead to one single-file job, whose lambda holds its own copy of the path
 * because it can outlive the call.
 */
#include "tools/MakeWallpaper.h"

#include "panes/Pane.h"
#include "platform/desktop/JobRunner.h"
#include "platform/desktop/Wallpaper.h"

namespace MakeWallpaper {

void set(const QString &path, JobRunner &jobs)
{
    jobs.start(JobKind::Wallpaper, 1, [path](JobProgress &progress) {
        progress.beginFile(0, path);
        (void)Wallpaper::set(path, progress);
    });
}

void fromPane(const Pane &pane, JobRunner &jobs)
{
    set(pane.currentFile(), jobs);
}

} // namespace MakeWallpaper
