// The cost of spreading rows over threads: ForEachRow on the process's kept workers
// beside the same rows on threads started for the call and joined after it (how the
// rows were spread before there was a pool), for a decode-sized call (360 rows) and
// a 1080-row one, with a few microseconds of work per row. Google Benchmark's
// real_time is the figure: the calling thread waits for the others.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {
namespace {

// About work microseconds of arithmetic the compiler cannot drop.
void RowWork(int32_t row, int work) {
    double sum = row;
    for (int i = 0; i < work * 200; ++i) sum = std::sqrt(sum + i);
    benchmark::DoNotOptimize(sum);
}

void FreshThreadsForEachRow(int32_t rows, int threads, int work) {
    std::atomic<int32_t> next{0};
    const auto run = [&] {
        for (int32_t row; (row = next.fetch_add(1)) < rows;) RowWork(row, work);
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; ++k) pool.emplace_back(run);
    run();
    for (std::thread& thread : pool) thread.join();
}

void BM_RowsOnKeptWorkers(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    const int work = static_cast<int>(state.range(1));
    const int threads = ThreadCount(0);
    for (auto _ : state) ForEachRow(rows, threads, [&](int32_t row, int) { RowWork(row, work); });
    state.counters["threads"] = threads;
}

void BM_RowsOnFreshThreads(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    const int work = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (auto _ : state) FreshThreadsForEachRow(rows, threads, work);
    state.counters["threads"] = threads;
}

BENCHMARK(BM_RowsOnKeptWorkers)->Args({360, 1})->Args({360, 20})->Args({1080, 5})->UseRealTime();
BENCHMARK(BM_RowsOnFreshThreads)->Args({360, 1})->Args({360, 20})->Args({1080, 5})->UseRealTime();

}  // namespace
}  // namespace molvex::stereo
