/*
 * Answers the modal dialogs a test brings up, while the code that opened them waits in their event
 * loop. Each poll() looks for a new active dialog, notes a message box's texts and hands the
 * dialog to the answer function, until the given number is used up.
 */
#include "tests/support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

ModalAnswerer::ModalAnswerer(std::function<void(QWidget *)> answer, int times)
    : m_answer(std::move(answer))
    , m_remaining(times)
{
    m_timerId = startTimer(20);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::poll()
{
    if (m_remaining <= 0)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == m_last)
        return;
    // Recorded before m_answer runs, since the answer can turn the event loop and poll() must not
    // take the same dialog twice.
    m_last = modal;
    modal->installEventFilter(this);
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        m_seenTexts << box->text();
        m_seenTitles << box->windowTitle();
    }
    --m_remaining;
    ++m_answered;
    QPointer<QWidget> guard(modal);
    m_answer(modal);
    if (m_remaining <= 0)
        killTimer(m_timerId);
}

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    // Once hidden, the dialog counts as new again, so a second showing is answered too.
    if (watched == m_last && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        m_last = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

static void pressButtonIn(QWidget *modal, const QString &buttonText)
{
    const auto buttons = modal->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text().remove(QLatin1Char('&')) == buttonText) {
            button->click();
            return;
        }
    }
    qWarning("ModalAnswerer: no button '%s' in the dialog; closing it", qPrintable(buttonText));
    modal->close();
}

std::unique_ptr<ModalAnswerer> ModalAnswerer::pressButton(const QString &buttonText, int times)
{
    return std::make_unique<ModalAnswerer>(
        [buttonText](QWidget *modal) { pressButtonIn(modal, buttonText); }, times);
}

std::unique_ptr<ModalAnswerer> ModalAnswerer::pressButtons(const QStringList &buttonTexts)
{
    // Shared by the copies of the lambda. The answer count equals the number of texts, so two
    // texts use indexes 0 and 1 and at() stays in range.
    auto index = std::make_shared<int>(0);
    return std::make_unique<ModalAnswerer>(
        [buttonTexts, index](QWidget *modal) { pressButtonIn(modal, buttonTexts.at((*index)++)); },
        int(buttonTexts.size()));
}
