#include "stereo/constrained_stripes.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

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
    RowDealer(DepthRows& depth, int32_t first, int32_t end)
        : depth_(depth), next_(first), end_(end) {}

    // Reads the next rows into z (kRowsPerClaim x width); returns the first row's
    // number and how many were read, none once the band is done or has failed.
    std::pair<int32_t, int32_t> Claim(float* z) {
        depth_.DrawAhead();
        std::lock_guard<std::mutex> hold(lock_);
        if (failed_ || next_ >= end_) return {next_, 0};
        const int32_t first = next_;
        const int32_t count = std::min(kRowsPerClaim, end_ - first);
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
    int32_t next_;
    int32_t end_;
    bool failed_ = false;
};

// The rows of a band made so far from its top: claims end in any order, and the
// rows up to the first unfinished claim are told on.
class MadeRows {
  public:
    MadeRows(int32_t first, int32_t end, const std::function<void(int32_t made)>& madeUpTo)
        : first_(first),
          end_(end),
          madeUpTo_(madeUpTo),
          finished_(madeUpTo
                        ? static_cast<size_t>((end - first + kRowsPerClaim - 1) / kRowsPerClaim)
                        : 0) {}

    void Finished(int32_t claimFirst) {
        if (!madeUpTo_) return;
        std::lock_guard<std::mutex> hold(lock_);
        finished_[static_cast<size_t>((claimFirst - first_) / kRowsPerClaim)] = true;
        const size_t before = next_;
        while (next_ < finished_.size() && finished_[next_]) ++next_;
        if (next_ > before) {
            madeUpTo_(std::min(end_, first_ + static_cast<int32_t>(next_) * kRowsPerClaim));
        }
    }

  private:
    int32_t first_;
    int32_t end_;
    const std::function<void(int32_t made)>& madeUpTo_;
    std::mutex lock_;
    std::vector<bool> finished_;  // by claim
    size_t next_ = 0;             // the first claim not finished
};

}  // namespace

ConstrainedStripes::ConstrainedStripes(DepthRows& depth, PatternView pattern,
                                       const SynthesisSettings& settings)
    : depth_(depth),
      settings_(settings),
      first_(depth.Width(), settings, pattern),
      builders_(static_cast<size_t>(ThreadCount(settings.threads))) {}

void ConstrainedStripes::Make(int32_t first, int32_t count, image::Rgb8* rows) {
    MakeRows(first, count, rows);
}

void ConstrainedStripes::MakeIndices(int32_t first, int32_t count, uint8_t* rows,
                                     const std::function<void(int32_t made)>& madeUpTo) {
    MakeRows(first, count, rows, madeUpTo);
}

template <typename Pixel>
void ConstrainedStripes::MakeRows(int32_t first, int32_t count, Pixel* rows,
                                  const std::function<void(int32_t made)>& madeUpTo) {
    if (first == 0 && made_ > 0) {
        depth_.Rewind();
        made_ = 0;
        before_ = Total();
    }
    if (first != made_) throw std::logic_error("stereogram rows made out of order");
    const int32_t width = Width();
    count = std::clamp(count, 0, Height() - first);
    if (width <= 0 || count == 0) return;

    const int workers =
        std::min(static_cast<int>(builders_.size()),
                 WorkerCount(settings_.threads, width, count, settings_.oversample));
    RowDealer dealer(depth_, first, first + count);
    MadeRows made(first, first + count, madeUpTo);
    // Each worker makes its own copy, so that the scratch is allocated in parallel.
    ForEachRow(workers, workers, [&](int32_t, int worker) {
        std::optional<ConstrainedRowBuilder>& slot = builders_[static_cast<size_t>(worker)];
        if (!slot) slot.emplace(first_);
        ConstrainedRowBuilder& builder = *slot;
        std::vector<float> z(static_cast<size_t>(kRowsPerClaim) * static_cast<size_t>(width));
        for (;;) {
            const auto [firstRow, claimed] = dealer.Claim(z.data());
            if (claimed == 0) return;
            for (int32_t k = 0; k < claimed; ++k) {
                const int32_t y = firstRow + k;
                builder.Build(y, z.data() + static_cast<size_t>(k) * width,
                              rows + static_cast<size_t>(y - first) * width);
            }
            made.Finished(firstRow);
        }
    });
    made_ = first + count;
}

SynthesisStats ConstrainedStripes::Total() const {
    SynthesisStats total;
    for (const std::optional<ConstrainedRowBuilder>& builder : builders_) {
        if (!builder) continue;
        total.pixels += builder->Stats().pixels;
        total.points += builder->Stats().points;
        total.hiddenFromOneEye += builder->Stats().hiddenFromOneEye;
    }
    return total;
}

SynthesisStats ConstrainedStripes::Stats() const {
    const SynthesisStats total = Total();
    return {total.pixels - before_.pixels, total.points - before_.points,
            total.hiddenFromOneEye - before_.hiddenFromOneEye};
}

}  // namespace molvex::stereo
