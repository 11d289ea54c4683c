#pragma once

// How each desktop is told which picture to show behind its windows. One strategy
// per desktop, chosen from XDG_CURRENT_DESKTOP; each uses the desktop's own tools or
// service, and reads the setting back where the desktop lets it be read, since a
// tool can end well without anything having been stored.

#include "platform/desktop/DesktopTool.h"

#include <QString>
#include <memory>

class JobProgress;

class WallpaperStrategy {
public:
    virtual ~WallpaperStrategy() = default;

    // The desktop's name, for the log.
    virtual QString name() const = 0;
    // Shows the picture file `file` (an absolute path), or removes the wallpaper when `file` is
    // empty. Returns what went wrong, empty when the desktop holds the new setting.
    virtual QString apply(const QString &file) = 0;

    // The strategy for the desktops named in `currentDesktop` (XDG_CURRENT_DESKTOP, names
    // separated by ":", the first one known wins); with none known, plain X11 where a display
    // is set. Null when nothing here can show a wallpaper.
    static std::unique_ptr<WallpaperStrategy> forDesktop(
        const QString &currentDesktop, bool hasX11Display, bool hasSwaySocket);

    // The job apply() runs in: before each call of a desktop tool it stops (EAbort) once the
    // user chose "Annuler", so that a desktop asked several times is never asked again after
    // that; a call under way runs to its end.
    void setProgress(JobProgress &progress) { m_progress = &progress; }

protected:
    // Runs one of the desktop's tools from the calling thread (its own process, waited for
    // without an event loop), unless the job was cancelled.
    DesktopTool::Result runTool(const QString &program, const QStringList &arguments) const;

private:
    JobProgress *m_progress = nullptr;
};

namespace WallpaperText {
// `text` as a GVariant string literal, as gsettings reads its values.
QString gvariantString(const QString &text);
// The string of a GVariant string literal, as gsettings prints it; a null text when it is none.
QString parseGVariantString(const QString &literal);
// The script that makes every Plasma desktop show `uri` and prints back what each now holds.
QString plasmaScript(const QString &uri);
} // namespace WallpaperText
