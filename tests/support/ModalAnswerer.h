#pragma once

// Answers the next modal dialog from a timer, so that code under test opens its
// real dialogs exactly as it does for a user.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

class ModalAnswerer : public QObject {
public:
    // `answer` is called with the active modal widget once it is shown.
    explicit ModalAnswerer(std::function<void(QWidget *)> answer, int times = 1);
    ~ModalAnswerer() override;

    // Presses the button whose text is `buttonText` in each of the next `times` message boxes,
    // recording their texts. Owned by the caller, so that a test that fails part-way cannot
    // leave it answering the dialogs of later tests.
    static std::unique_ptr<ModalAnswerer> pressButton(const QString &buttonText, int times = 1);
    // Presses the buttons of the next message boxes in turn, one per box.
    static std::unique_ptr<ModalAnswerer> pressButtons(const QStringList &buttonTexts);

    int answered() const { return m_answered; }
    const QStringList &seenTexts() const { return m_seenTexts; }
    const QStringList &seenTitles() const { return m_seenTitles; }

private:
    void poll();

    std::function<void(QWidget *)> m_answer;
    int m_remaining;
    int m_answered = 0;
    // The dialog being answered until it hides: a dialog kept between uses is answered again when it
    // shows again. Guarded: a dialog shown after this one may reuse its address (a box on the stack
    // in a loop).
    QPointer<QWidget> m_last;
    QStringList m_seenTexts;
    QStringList m_seenTitles;
    int m_timerId = 0;

protected:
    void timerEvent(QTimerEvent *) override { poll(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
};
