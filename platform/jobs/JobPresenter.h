#pragma once

// What the user sees of the jobs, as the scheduler asks for it: the progress window, its
// "Annuler" and the error box. The scheduler decides when (after its show delay, while no
// question is being answered) and in which order; the window side, above the core, decides
// how it looks. Every call comes on the window's thread.

#include "platform/jobs/Job.h"
#include "platform/jobs/JobKind.h"

#include <exception>
#include <functional>

class JobPresenter {
public:
    virtual ~JobPresenter() = default;

    // The running job has gone on for the show delay: its progress window comes up; `cancel` is
    // its "Annuler".
    virtual void showProgress(JobKind kind, std::function<void()> cancel) = 0;
    // Whether the progress window shows (it may have gone with the window it showed over).
    virtual bool showsProgress() const = 0;
    // Where the work stands, while the progress window shows.
    virtual void showState(const Job::State &state) = 0;
    // The job's work has stopped: its progress window goes, before its box or its end.
    virtual void closeProgress() = 0;
    // A failure that ended a job or a command run at its end; the silent abort shows nothing.
    virtual void report(const std::exception_ptr &error) = 0;
};
