/*
 * Joins both bases in one object, so the scheduler reports to its sibling.
 */
#include "platform/desktop/JobRunner.h"

JobRunner::JobRunner(QWidget *window)
    : JobWindowPresenter(window)
    , JobScheduler(static_cast<JobPresenter &>(*this))
{ }
