/*
 * Turns a job's callbacks into widgets: showProgress opens a JobWindow, showState feeds it,
 * closeProgress deletes it, and a failure goes to ErrorBox.
 */
#include "platform/desktop/JobWindowPresenter.h"

#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/JobWindow.h"

#include <QApplication>
#include <QWidget>

namespace {

QString actionText(JobKind kind)
{
    switch (kind) {
    case JobKind::Copy: return QStringLiteral("Copie de");
    case JobKind::Move: return QStringLiteral("Déplacement de");
    case JobKind::Delete: return QStringLiteral("Suppression de");
    case JobKind::Rename: return QStringLiteral("Renommage de");
    case JobKind::Convert: return QStringLiteral("Conversion de");
    case JobKind::Save: return QStringLiteral("Enregistrement de");
    case JobKind::Wallpaper: return QStringLiteral("Fond d'écran :");
    case JobKind::Print: return QStringLiteral("Impression de");
    case JobKind::Undo: return QStringLiteral("Annulation de");
    }
    // Reached only by a value outside the cases above; without a default, the compiler can warn of
    // a kind left out.
    return {};
}

} // namespace

JobWindowPresenter::JobWindowPresenter(QWidget *window)
    : m_window(window)
{ }

JobWindowPresenter::~JobWindowPresenter()
{
    closeProgress();
}

void JobWindowPresenter::showProgress(JobKind kind, std::function<void()> cancel)
{
    QWidget *modal = QApplication::activeModalWidget();
    m_progressWindow = new JobWindow(modal ? modal : m_window.data(), actionText(kind), std::move(cancel));
    m_progressWindow->show();
}

void JobWindowPresenter::showState(const Job::State &state)
{
    // Null before showProgress and again once the window is destroyed, whoever destroys it; the
    // state is then dropped.
    if (m_progressWindow)
        m_progressWindow->showState(state);
}

void JobWindowPresenter::closeProgress()
{
    // Deletion clears the QPointer, so showsProgress turns false and a second close, as from the
    // destructor, deletes null.
    delete m_progressWindow.data();
}

void JobWindowPresenter::report(const std::exception_ptr &error)
{
    ErrorBox::report(error);
}
