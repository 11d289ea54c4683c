#pragma once

// The base of the program's dialog components: the properties every one of them
// publishes and the modal run that the system's dialogs go through.

#include <QObject>
#include <functional>

class QWidget;

class TCommonDialog : public QObject {
    Q_OBJECT
public:
    explicit TCommonDialog(QObject *owner = nullptr);

    // A three-dimensional look that the settings may ask for; Qt draws every dialog in its own style.
    bool Ctl3D = true;
    // A help topic; this platform has no help viewer, so no dialog shows a help button.
    int HelpContext = 0;

protected:
    // Runs `dialog` while the application's other windows take no input, and gives the window that
    // was active before back its activation afterwards. Returns what `dialog` returned.
    bool TaskModalDialog(const std::function<bool()> &dialog);
};
