#pragma once

// A job's work: any callable on the job's progress, moved into the job and never copied, so
// that it can carry what is the job's alone for its time (the printer service's lease) and
// give it back when it goes.

#include <concepts>
#include <memory>
#include <utility>

class JobProgress;
class JobWork;

// What a job can run: a callable on its progress (a lambda, most often).
template<class Callable>
concept JobCallable = !std::same_as<Callable, JobWork> && std::invocable<Callable &, JobProgress &>;

class JobWork {
public:
    JobWork() = default;
    // Not explicit: the commands hand a lambda as the work.
    template<JobCallable Callable>
    JobWork(Callable work)
        : m_work(std::make_unique<Held<Callable>>(std::move(work)))
    { }

    void operator()(JobProgress &progress) { m_work->run(progress); }
    explicit operator bool() const { return m_work != nullptr; }
    // Lets go of the work and of what it holds.
    void reset() { m_work.reset(); }

private:
    struct Runnable {
        virtual ~Runnable() = default;
        virtual void run(JobProgress &progress) = 0;
    };
    template<class Callable> struct Held final : Runnable {
        explicit Held(Callable callable)
            : call(std::move(callable))
        { }
        void run(JobProgress &progress) override { call(progress); }
        Callable call;
    };

    std::unique_ptr<Runnable> m_work;
};
