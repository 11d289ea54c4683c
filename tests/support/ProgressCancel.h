#pragma once

// Plays the user who chooses "Annuler" in a job's progress window as soon as it shows, or as soon
// as `ready` holds while it shows (after the job's dialog was answered, say). A test sets the
// runner's show delay to 0 so that the window shows at once. Besides the window's own events, a
// timer looks at every turn of the event loop: on a loaded machine a job can run on without one
// more paint of its window after `ready` turned true.
//
//     form.jobs().setShowDelayMs(0);
//     ProgressCancel cancel;
//     form.ConvertBmpJPG1Click();
//     QVERIFY(JobWait::ended(form));
//     QVERIFY(cancel.pressed);

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

class ProgressCancel : public QObject {
public:
    explicit ProgressCancel(std::function<bool()> ready = [] { return true; })
        : m_ready(std::move(ready))
    {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QWidget *window : QApplication::topLevelWidgets())
                pressIfShowing(window);
        });
        m_poll.start(0);
    }
    ~ProgressCancel() override { qApp->removeEventFilter(this); }
    ProgressCancel(const ProgressCancel &) = delete;
    ProgressCancel &operator=(const ProgressCancel &) = delete;

    bool pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && (event->type() == QEvent::Show || event->type() == QEvent::Paint))
            pressIfShowing(widget->window());
        return false;
    }

private:
    void pressIfShowing(QWidget *window)
    {
        if (pressed || window->objectName() != QLatin1String("ProgressWindow") || !window->isVisible()
            || !m_ready())
            return;
        pressed = true;
        window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    }

    std::function<bool()> m_ready;
    QTimer m_poll;
};
