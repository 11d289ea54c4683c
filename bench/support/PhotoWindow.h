#pragma once

// The real main window that the picture benchmarks measure: 1024 x 768, on screen (a window
// that is not exposed paints nothing), with a folder of the run's own as its one drive and
// as pane 1's folder. Its settings go to the run's folder, never the user's.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/sysutils/Drives.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QString>
#include <QWindow>
#include <memory>

namespace PhotoWindow {

// Before the window is made: its settings in `runFolder`; the drives to make it with, `photos`
// being the one drive and the current folder.
inline std::unique_ptr<Drives> prepare(const QString &runFolder, const QString &photos)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, runFolder);
    auto drives
        = std::make_unique<Drives>(QList<DriveInfo> {DriveInfo {photos, QString(), DriveKind::Fixed}});
    drives->current().set(photos);
    return drives;
}

// Shows `form` at 1024 x 768 with `photos` in pane 1; false when it is not on screen within 5 s.
inline bool show(TForm2 &form, const QString &photos)
{
    form.resize(1024, 768);
    form.show();
    form.repert_list->setDirectory(photos);
    QElapsedTimer waiting;
    waiting.start();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return form.windowHandle() && form.windowHandle()->isExposed();
}

} // namespace PhotoWindow
