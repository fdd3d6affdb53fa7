#include "stereo/streamed_matching.h"

#include <algorithm>
#include <vector>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

namespace {

// Each band starts its window afresh, a few rows' work: bands of this many rows a
// thread keep that under a tenth of the matching.
constexpr int32_t kRowsPerThread = 32;
constexpr int64_t kBytesPerPixel = 3 + sizeof(float);

}  // namespace

ColourPlanes ReadBandRows(StereogramRows& rows, std::span<const RowBand> bands) {
    const int32_t height = rows.Height();
    std::vector<bool> needed(static_cast<size_t>(height), false);
    int32_t count = 0;
    int32_t last = -1;
    for (const RowBand& band : bands) {
        for (int32_t y = std::max(0, band.first - kWindowHalfRows);
             y < std::min(height, band.end + kWindowHalfRows); ++y) {
            if (!needed[static_cast<size_t>(y)]) ++count;
            needed[static_cast<size_t>(y)] = true;
            last = std::max(last, y);
        }
    }
    ColourPlanes planes = EmptyPlanes(rows.Width(), height, count);
    std::vector<uint8_t> skipped(3 * static_cast<size_t>(rows.Width()));
    const RowSamples skip{skipped.data(), skipped.data() + rows.Width(),
                          skipped.data() + 2 * static_cast<size_t>(rows.Width())};
    rows.Rewind();
    for (int32_t y = 0; y <= last; ++y) {
        rows.Next(needed[static_cast<size_t>(y)] ? HoldRow(planes, y) : skip);
    }
    return planes;
}

int32_t ChunkRows(int32_t width, int32_t height, int threads, int64_t bytes) {
    const int64_t byBytes = bytes / (kBytesPerPixel * std::max(1, width));
    const int64_t byThreads = int64_t{ThreadCount(threads)} * kRowsPerThread;
    return static_cast<int32_t>(std::clamp<int64_t>(std::max(byBytes, byThreads), 1, height));
}

void MatchInChunks(StereogramRows& rows, SeparationSpan span, MatchRule rule, int threads,
                   int32_t chunkRows, const ChunkTaker& take) {
    const int32_t width = rows.Width();
    const int32_t height = rows.Height();
    ColourPlanes planes = EmptyPlanes(width, height, chunkRows + 2 * kWindowHalfRows);
    image::Image<float> chunk(width, chunkRows);
    rows.Rewind();
    int32_t read = 0;
    for (int32_t first = 0; first < height; first += chunkRows) {
        const int32_t end = std::min(height, first + chunkRows);
        // The last rows of the chunk before stay for the window at the top of this one.
        KeepRows(planes, first - kWindowHalfRows, end + kWindowHalfRows);
        for (; read < std::min(height, end + kWindowHalfRows); ++read) {
            rows.Next(HoldRow(planes, read));
        }
        MatchBands(
            planes, span, BandsOf({first, end}, threads), threads,
            [&](int32_t y) { return chunk.Row(y - first); }, rule);
        take(first, end - first, chunk);
    }
}

void CountChunk(SeparationHistogram& histogram, const image::Image<float>& chunk, int32_t count,
                SeparationSpan span, int threads) {
    // A histogram a thread, added up afterwards: counts do not depend on the order.
    std::vector<SeparationHistogram> parts(static_cast<size_t>(ThreadCount(threads)),
                                           EmptyHistogram(span));
    ForEachRow(count, threads, [&](int32_t row, int worker) {
        CountRow(parts[static_cast<size_t>(worker)], chunk.Row(row), chunk.Width(), span);
    });
    for (const SeparationHistogram& part : parts) AddCounts(histogram, part);
}

}  // namespace molvex::stereo
