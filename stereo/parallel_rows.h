#pragma once
// Work spread over rows on a few of the process's worker threads (worker_pool.h).
// Each thread takes the next unclaimed row, so uneven rows balance out; results must
// be written by row so that the outcome is the same for every thread count.

#include <cstdint>
#include <functional>

namespace molvex::stereo {

// The thread count to use, the calling thread among them: requested when above 0,
// else every core; fewer where the system would not start so many threads.
int ThreadCount(int requested);

// Calls work(row, worker) once for each row in [0, rows) on up to ThreadCount(threads)
// threads, the calling one among them; worker is below ThreadCount(threads), for
// per-thread scratch. An exception thrown by
// work stops the claiming of further rows and is rethrown here.
void ForEachRow(int32_t rows, int threads,
                const std::function<void(int32_t row, int worker)>& work);

}  // namespace molvex::stereo
