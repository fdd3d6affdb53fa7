#include "stereo/constrained_synthesis.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {
namespace {

// Rows a worker takes at a time: enough to keep the shared reader's lock quiet,
// few enough that the depth held stays a handful of rows per thread.
constexpr int32_t kRowsPerClaim = 4;

// Starting a thread costs tens of microseconds; each is given at least this many
// points, about a quarter of a millisecond of work.
constexpr int64_t kPointsPerWorker = 32768;

int WorkerCount(int threads, int32_t width, int32_t height, int oversample) {
    const int64_t points = int64_t{width} * height * oversample;
    const int64_t claims = (height + kRowsPerClaim - 1) / kRowsPerClaim;
    const int64_t most = std::min<int64_t>(claims, std::max<int64_t>(1, points / kPointsPerWorker));
    return static_cast<int>(std::min<int64_t>(ThreadCount(threads), most));
}

// The depth map is read in order by whichever worker holds the lock, a few rows at
// a time; the rows are then built outside it. Depth that is drawn is drawn by the
// workers too, before they queue for the lock.
class RowDealer {
  public:
    explicit RowDealer(DepthRows& depth) : depth_(depth) {}

    // Reads the next rows into z (kRowsPerClaim x width); returns the first row's
    // number and how many were read, none once the map is done or has failed.
    std::pair<int32_t, int32_t> Claim(float* z) {
        depth_.DrawAhead();
        std::lock_guard<std::mutex> hold(lock_);
        if (failed_ || next_ >= depth_.Height()) return {next_, 0};
        const int32_t first = next_;
        const int32_t count = std::min(kRowsPerClaim, depth_.Height() - first);
        try {
            for (int32_t k = 0; k < count; ++k)
                depth_.Read(z + static_cast<size_t>(k) * depth_.Width());
        } catch (...) {
            failed_ = true;
            throw;
        }
        next_ += count;
        return {first, count};
    }

  private:
    DepthRows& depth_;
    std::mutex lock_;
    int32_t next_ = 0;
    bool failed_ = false;
};

}  // namespace

Stereogram SynthesizeConstrained(DepthRows& depth, const image::IndexedImage& pattern,
                                 const SynthesisSettings& settings) {
    const int32_t width = depth.Width();
    const int32_t height = depth.Height();
    Stereogram result;
    const bool indexed = settings.oversample == 1;
    // Every row is built in full by the workers, which then also take the first
    // touch of the pages, instead of one thread clearing them all beforehand.
    if (indexed) {
        result.indexed.indices = image::Image<uint8_t>(width, height, image::Unfilled{});
        result.indexed.palette = pattern.palette;
        result.indexed.resolution = pattern.resolution;
    } else {
        result.colour = image::RgbImage(width, height, image::Unfilled{});
    }
    if (width <= 0 || height <= 0) return result;

    const int workers = WorkerCount(settings.threads, width, height, settings.oversample);
    // Each worker makes its own copy, so that the scratch is allocated in parallel.
    const ConstrainedRowBuilder first(width, settings, pattern);
    std::vector<std::optional<ConstrainedRowBuilder>> builders(static_cast<size_t>(workers));
    RowDealer dealer(depth);
    ForEachRow(workers, workers, [&](int32_t, int worker) {
        std::optional<ConstrainedRowBuilder>& slot = builders[static_cast<size_t>(worker)];
        if (!slot) slot.emplace(first);
        ConstrainedRowBuilder& builder = *slot;
        std::vector<float> z(static_cast<size_t>(kRowsPerClaim) * static_cast<size_t>(width));
        for (;;) {
            const auto [firstRow, count] = dealer.Claim(z.data());
            if (count == 0) return;
            for (int32_t k = 0; k < count; ++k) {
                const float* rowDepth = z.data() + static_cast<size_t>(k) * width;
                const int32_t y = firstRow + k;
                if (indexed) {
                    builder.Build(y, rowDepth, result.indexed.indices.Row(y));
                } else {
                    builder.Build(y, rowDepth, result.colour.Row(y));
                }
            }
        }
    });
    for (const std::optional<ConstrainedRowBuilder>& builder : builders) {
        if (!builder) continue;
        result.stats.pixels += builder->Stats().pixels;
        result.stats.points += builder->Stats().points;
        result.stats.hiddenFromOneEye += builder->Stats().hiddenFromOneEye;
    }
    return result;
}

}  // namespace molvex::stereo
