#pragma once
// The process's worker threads: started once, when work first asks for them, and kept
// until the process ends. Work is offered to them, not handed over: the thread that
// offers it always does a share itself, so the work finishes with whatever workers
// are free, or with none where the system would start no thread, and work offered
// from inside other work cannot wait on itself.

#include <functional>
#include <memory>

namespace molvex::stereo {

// Makes sure that up to helpers workers run beside the calling thread and returns
// how many do: fewer once the system has refused a thread (a limit on processes or
// on memory), and none from then on beyond those already running. Never throws.
int StartWorkers(int helpers);

// Calls task(0) on the calling thread and task(k), for some of k in 1..helpers, on
// free workers, each k at most once; returns when every call begun has returned.
// Which of the helpers' calls happen is not known beforehand (none, when no worker
// is free), so each must be able to find its share already done. The first
// exception thrown by any call is rethrown here once all have returned.
void ShareWork(int helpers, const std::function<void(int worker)>& task);

// A task run by one free worker while the offering thread goes on. Destroying it
// waits for the task to end, if it has begun.
class TaskBeside {
  public:
    explicit TaskBeside(std::function<void()> task);
    ~TaskBeside();
    TaskBeside(const TaskBeside&) = delete;
    TaskBeside& operator=(const TaskBeside&) = delete;

    // Takes the task back when no worker has begun it yet, so that the offering
    // thread may do its work itself; false when a worker has it (or had it).
    bool Withdraw();

    struct Offer;

  private:
    std::unique_ptr<Offer> offer_;
};

}  // namespace molvex::stereo
