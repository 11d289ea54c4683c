#include "platform/dialogs/PrinterSetup.h"

#include <QPrintDialog>
#include <QPrinter>

namespace PrinterSetup {

QPrinter &currentPrinter()
{
    // The host keeps one current printer per process; it lives until the process ends, past the
    // application object that a destructor at exit would need.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool execute(QWidget *parent)
{
    QPrintDialog dialog(&currentPrinter(), parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace PrinterSetup
