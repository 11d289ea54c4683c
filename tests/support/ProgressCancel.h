#pragma once

// Plays the user who chooses "Annuler" in a job's progress window as soon as it shows, or as soon
// as `ready` holds while it shows (after the job's dialog was answered, say). A test sets the
// runner's show delay to 0 so that the window shows at once.
//
//     form.jobs().setShowDelayMs(0);
//     ProgressCancel cancel;
//     form.ConvertBmpJPG1Click();
//     QVERIFY(JobWait::ended(form));
//     QVERIFY(cancel.pressed);

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>
#include <functional>

class ProgressCancel : public QObject {
public:
    explicit ProgressCancel(std::function<bool()> ready = [] { return true; })
        : m_ready(std::move(ready))
    {
        qApp->installEventFilter(this);
        // Also when `ready` comes to hold while the window shows and nothing paints it again: the
        // window, which never takes the focus, is not repainted when a dialog over it closes.
        startTimer(5);
    }
    ~ProgressCancel() override { qApp->removeEventFilter(this); }
    ProgressCancel(const ProgressCancel &) = delete;
    ProgressCancel &operator=(const ProgressCancel &) = delete;

    bool pressed = false;

protected:
    void timerEvent(QTimerEvent *) override
    {
        if (pressed || !m_ready())
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("ProgressWindow") && window->isVisible()) {
                press(window);
                return;
            }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool showing = event->type() == QEvent::Show || event->type() == QEvent::Paint;
        if (pressed || !widget || !showing || !m_ready())
            return false;
        QWidget *window = widget->window();
        if (window->objectName() == QLatin1String("ProgressWindow") && window->isVisible())
            press(window);
        return false;
    }

private:
    void press(QWidget *window)
    {
        pressed = true;
        window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    }

    std::function<bool()> m_ready;
};
