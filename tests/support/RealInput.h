#pragma once

// Real input on the private X server (tests/support/RealDisplay.h): xdotool moves the pointer and
// types from outside the program, as a user does, while the program's event loop goes on (a drag,
// a menu or a modal box runs its own loop, where the test's waiting does not go on).
//
//     RealInput::Input click(RealInput::moveTo(RealInput::rowCentre(list, name)) << "click" << "1");
//     QTRY_VERIFY_WITH_TIMEOUT(click.finished(), 10000);

#include "platform/controls/TFileListBox.h"

#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <cmath>

namespace RealInput {

// Runs xdotool with `steps`; the test waits for finished().
class Input {
public:
    explicit Input(const QStringList &steps) { m_process.start(QStringLiteral("xdotool"), steps); }
    // Whether xdotool has ended, and ended well.
    bool finished() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// A point in the program's coordinates as the X server counts it: xdotool counts the screen's
// device pixels, the program its own units, fewer on a scaled screen.
inline QPoint device(const QPoint &global)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return {int(std::lround(global.x() * ratio)), int(std::lround(global.y() * ratio))};
}

// The steps that move the pointer to `global`, and a moment for the program to see it there.
inline QStringList moveTo(const QPoint &global)
{
    const QPoint at = device(global);
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("sleep"), QStringLiteral("0.15")};
}

// The centre of the row `name` of `list`, in global coordinates; a null point when it is not listed.
inline QPoint rowCentre(TFileListBox &list, const QString &name)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i) == name)
            return list.viewport()->mapToGlobal(list.visualRect(list.model()->index(i, 0)).center());
    return {};
}

} // namespace RealInput
