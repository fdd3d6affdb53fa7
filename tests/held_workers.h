#pragma once
// Every worker of the pool kept busy, so that a test sees what work does when no
// worker is free: the offering thread must then do it itself.

#include <atomic>
#include <memory>
#include <vector>

#include "stereo/worker_pool.h"

namespace molvex::test {

class HeldWorkers {
  public:
    // Returns once every worker but the caller's own thread is held.
    HeldWorkers();
    // Lets them go, if Release has not.
    ~HeldWorkers();
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    // Lets the workers go and waits until they are free.
    void Release();

  private:
    std::atomic<int> holding_{0};
    std::atomic<bool> release_{false};
    std::vector<std::unique_ptr<stereo::TaskBeside>> held_;
};

}  // namespace molvex::test
