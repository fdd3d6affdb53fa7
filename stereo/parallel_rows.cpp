#include "stereo/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace molvex::stereo {

int ThreadCount(int requested) {
    if (requested > 0) return requested;
    return std::max(1u, std::thread::hardware_concurrency());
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
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](int worker) {
        for (;;) {
            if (failed.load(std::memory_order_relaxed)) return;
            const int32_t row = next.fetch_add(1, std::memory_order_relaxed);
            if (row >= rows) return;
            try {
                work(row, worker);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(count - 1));
    for (int worker = 1; worker < count; ++worker) pool.emplace_back(run, worker);
    run(0);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace molvex::stereo
