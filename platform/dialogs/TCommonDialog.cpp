#include "platform/dialogs/TCommonDialog.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

TCommonDialog::TCommonDialog(QObject *owner)
    : QObject(owner)
{ }

bool TCommonDialog::TaskModalDialog(const std::function<bool()> &dialog)
{
    // The dialogs are application-modal, which keeps the other windows from input while they run.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const bool result = dialog();
    if (active && active->isVisible())
        active->activateWindow();
    return result;
}
