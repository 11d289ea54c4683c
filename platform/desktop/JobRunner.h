#pragma once

// The window's job runner: the core's scheduler (platform/jobs/JobScheduler), which runs
// one job at a time off the window's thread, with the progress window and the error box
// of the window it belongs to. Commands take it as they take the scheduler:
//
//     jobs.start(JobKind::Copy, names.size(), [=](JobProgress &progress) { ... }, [=] { list.update(); });

#include "platform/desktop/JobWindowPresenter.h"
#include "platform/jobs/JobScheduler.h"

class QWidget;

// The presenter is a base before the scheduler: it is made before the scheduler that calls it, and
// goes only after the scheduler has stopped and waited for its job.
class JobRunner : private JobWindowPresenter, public JobScheduler {
public:
    // The progress window and every box belong to `window`.
    explicit JobRunner(QWidget *window);
};
