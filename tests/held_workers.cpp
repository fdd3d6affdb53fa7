/*
 * Parks one spinning task on each helper thread, counted in through holding_ and let go through
 * release_.
 */
#include "tests/held_workers.h"

#include "stereo/parallel_rows.h"

namespace molvex::test {

HeldWorkers::HeldWorkers() {
    const int helpers = stereo::ThreadCount(0) - 1;
    for (int k = 0; k < helpers; ++k) {
        held_.push_back(std::make_unique<stereo::TaskBeside>([this] {
            ++holding_;
            while (!release_) {
            }
        }));
    }
    while (holding_ < helpers) {
    }
}

HeldWorkers::~HeldWorkers() {
    Release();
}

void HeldWorkers::Release() {
    // Must precede the clear, which waits for tasks that spin until this is set.
    release_ = true;
    held_.clear();
}

}  // namespace molvex::test
