#pragma once

// What the user sees of the window's jobs: the progress window, over the dialog a job was
// started from when one is modal (under it, its "Annuler" would be blocked by the dialog's
// modality), else over the main window; and the error box of a job that failed.

#include "platform/jobs/JobPresenter.h"

#include <QPointer>

class QWidget;
class JobWindow;

class JobWindowPresenter : public JobPresenter {
public:
    // The progress window and the boxes belong to `window`.
    explicit JobWindowPresenter(QWidget *window);
    ~JobWindowPresenter() override;
    JobWindowPresenter(const JobWindowPresenter &) = delete;
    JobWindowPresenter &operator=(const JobWindowPresenter &) = delete;

    void showProgress(JobKind kind, std::function<void()> cancel) override;
    bool showsProgress() const override { return !m_progressWindow.isNull(); }
    void showState(const Job::State &state) override;
    void closeProgress() override;
    void report(const std::exception_ptr &error) override;

private:
    QPointer<QWidget> m_window;
    QPointer<JobWindow> m_progressWindow;
};
