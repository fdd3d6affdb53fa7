#include "stereo/streamed_matching.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "stereo/parallel_rows.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

namespace {

// Each band starts its window afresh, a few rows' work: bands of this many rows a
// thread keep that under a tenth of the matching.
constexpr int32_t kRowsPerThread = 32;
// Colour of the chunk matched and of the next one read meanwhile, and separation.
constexpr int64_t kBytesPerPixel = 3 + 3 + sizeof(float);

// The rows a chunk's matching needs: the window's rows above it, held by the chunk
// before (only read here, as it may be matched meanwhile), then the chunk's own rows
// and the window's rows below it, next from the source.
// Writes into `planes`, whose room is reused from chunk to chunk.
void ReadChunk(StereogramRows& rows, const ColourPlanes* before, RowBand band,
               ColourPlanes& planes) {
    const int32_t height = rows.Height();
    const auto width = static_cast<size_t>(rows.Width());
    KeepRows(planes, 0, 0);
    int32_t y = std::max(0, band.first - kWindowHalfRows);
    const int32_t bottom = std::min(height, band.end + kWindowHalfRows);
    for (; y < bottom && before != nullptr && before->Holds(y); ++y) {
        const RowSamples to = HoldRow(planes, y);
        std::copy_n(before->Red(y), width, to.red);
        std::copy_n(before->Green(y), width, to.green);
        std::copy_n(before->Blue(y), width, to.blue);
    }
    for (; y < bottom; ++y) rows.Next(HoldRow(planes, y));
}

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
    const int32_t height = rows.Height();
    image::Image<float> chunk(rows.Width(), chunkRows);
    // The chunk matched and the next one, read meanwhile, in turn.
    ColourPlanes planes[2];
    for (ColourPlanes& room : planes) {
        room = EmptyPlanes(rows.Width(), height, chunkRows + 2 * kWindowHalfRows);
    }
    rows.Rewind();
    ReadChunk(rows, nullptr, {0, std::min(height, chunkRows)}, planes[0]);
    int turn = 0;
    for (int32_t first = 0; first < height; first += chunkRows) {
        const int32_t end = std::min(height, first + chunkRows);
        const ColourPlanes& current = planes[turn];
        // The next chunk's rows are read while this one is matched: decoding a picture
        // file is a good share of the time, and on one thread. With no worker free to
        // read them, they are read here afterwards.
        const auto readNext = [&, end] {
            ReadChunk(rows, &current, {end, std::min(height, end + chunkRows)}, planes[1 - turn]);
        };
        std::exception_ptr readFailure;
        std::optional<TaskBeside> next;
        if (end < height) {
            next.emplace([&] {
                try {
                    readNext();
                } catch (...) {
                    readFailure = std::current_exception();
                }
            });
        }
        MatchBands(
            current, span, BandsOf({first, end}, threads), threads,
            [&](int32_t y) { return chunk.Row(y - first); }, rule);
        take(first, end - first, chunk);
        if (next) {
            if (next->Withdraw()) readNext();
            next.reset();
            if (readFailure) std::rethrow_exception(readFailure);
        }
        turn = 1 - turn;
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
