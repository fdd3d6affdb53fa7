#pragma once
// Work spread over rows on a few threads. Each thread takes the next unclaimed row,
// so uneven rows balance out; results must be written by row so that the outcome is
// the same for every thread count.

#include <cstdint>
#include <functional>

namespace molvex::stereo {

// The thread count to use: requested when above 0, else every core.
int ThreadCount(int requested);

// Calls work(row, worker) once for each row in [0, rows) on ThreadCount(threads)
// threads; worker is 0..threads-1, for per-thread scratch. An exception thrown by
// work stops the claiming of further rows and is rethrown here.
void ForEachRow(int32_t rows, int threads,
                const std::function<void(int32_t row, int worker)>& work);

}  // namespace molvex::stereo
