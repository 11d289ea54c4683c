// The program's entry: one copy at a time, the main window, the event loop.

#include "app/ApplicationSetup.h"
#include "app/TForm2.h"
#include "platform/desktop/ProgramExit.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Drives.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A second copy ends at once, before it opens any window; the running copy is left alone.
    SingleInstance instance(QStringLiteral("brindlewick"));
    if (instance.otherCopyRunning())
        return 0;

    QApplication app(argc, argv);
    ApplicationSetup::prepare(app);
    {
        // The system's printers, asked for once, for every print of the window.
        Printers printers;
        Drives drives;
        TForm2 form(printers, drives);
        // The print preview window, hidden until a print command shows it.
        form.previewForm();
        form.show();
        app.exec();
    }
    // The window has closed and written its settings; what is left is the platform's own teardown.
    if (ProgramExit::teardownMayHang())
        ProgramExit::endNow(0);
    return 0;
}
