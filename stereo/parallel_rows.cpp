/*
 * Spreads rows over the calling thread and pool workers through one shared counter, with a flag
 * that ends the claiming after a failure.
 */
#include "stereo/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "stereo/worker_pool.h"

namespace molvex::stereo {

int ThreadCount(int requested) {
    const int wanted = requested > 0
                           ? requested
                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return 1 + StartWorkers(wanted - 1);
}

void ForEachRow(int32_t rows, int threads,
                const std::function<void(int32_t row, int worker)>& work) {
    const int count = std::min<int>(ThreadCount(threads), std::max<int32_t>(rows, 1));
    if (count <= 1) {
        for (int32_t row = 0; row < rows; ++row) work(row, 0);
        return;
    }
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    ShareWork(count - 1, [&](int worker) {
        while (!failed.load(std::memory_order_relaxed)) {
            // Each fetch_add yields a different row, so none runs twice; relaxed order suffices
            // for handing out numbers.
            const int32_t row = next.fetch_add(1, std::memory_order_relaxed);
            if (row >= rows) return;
            try {
                work(row, worker);
            } catch (...) {
                // Set before rethrowing, so the other threads stop at their next check; rows
                // already under way still finish.
                failed = true;
                throw;
            }
        }
    });
}

}  // namespace molvex::stereo
