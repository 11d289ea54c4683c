#pragma once

// Plays the user who chooses "Annuler" in a job's progress window as soon as it shows, or at its
// first paint once `ready` holds (after the job's dialog was answered, say). A test sets the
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
    }
    ~ProgressCancel() override { qApp->removeEventFilter(this); }
    ProgressCancel(const ProgressCancel &) = delete;
    ProgressCancel &operator=(const ProgressCancel &) = delete;

    bool pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool showing = event->type() == QEvent::Show || event->type() == QEvent::Paint;
        if (pressed || !widget || !showing || !m_ready())
            return false;
        QWidget *window = widget->window();
        if (window->objectName() == QLatin1String("ProgressWindow") && window->isVisible()) {
            pressed = true;
            window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        }
        return false;
    }

private:
    std::function<bool()> m_ready;
};
