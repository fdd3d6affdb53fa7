// The decoder on a 1920x1080 random-dot stereogram of a sphere, on every core and on
// one, beside a floor: a plain single-threaded brute force of the same search (every
// window summed afresh for every pixel and separation), run over the same span.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "stereo/decoder.h"
#include "stereo/parallel_rows.h"
#include "stereo/separation_matching.h"

namespace molvex {
namespace {

using image::Rgb8;
using image::RgbImage;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr double kFar = 160;
constexpr double kNear = 128;

// Symmetric pairs tied around every pixel, as a random-dot generator makes them.
RgbImage SphereStereogram() {
    // The fixed seed gives the same picture in every run, so timings and counters can be compared.
    std::mt19937 random(11);
    RgbImage picture(kWidth, kHeight);
    std::vector<int32_t> same(kWidth);
    const double radius = 0.4 * kHeight;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) same[x] = x;
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = (x - kWidth / 2.0) / radius, dy = (y - kHeight / 2.0) / radius;
            const double z = dx * dx + dy * dy < 1 ? std::sqrt(1 - dx * dx - dy * dy) : 0;
            // z is 1 at the sphere's centre and 0 outside it. The centre pixel 960 gets 160 + 1 *
            // (128 - 160) = 128, which ties columns 896 and 1024.
            const int32_t s = static_cast<int32_t>(std::lround(kFar + z * (kNear - kFar)));
            int32_t a = x - s / 2, b = a + s;
            if (a < 0 || b >= kWidth) continue;
            // Joins a and b into one group. An entry of same points to itself or to a column on
            // its left. If b is already tied to c, that tie stays and a and c are joined instead:
            // with 300 tied to 150 and a new partner 160, same[160] becomes 150. b falls on each
            // pass, so the loop ends.
            for (;;) {
                const int32_t c = same[b];
                if (c == b) {
                    same[b] = a;
                    break;
                }
                if (c == a) break;
                if (c < a) {
                    b = a;
                    a = c;
                } else {
                    b = c;
                }
            }
        }
        // Must run from left to right: a tied pixel copies a column before it, which has its
        // colour by then. A number is drawn for tied pixels too, so the sequence does not depend
        // on the ties.
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t bits = random();
            picture.At(x, y) =
                same[x] == x ? Rgb8{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                    static_cast<uint8_t>(bits >> 16)}
                             : picture.At(same[x], y);
        }
    }
    return picture;
}

// Made on the first call and kept, so the benchmarks share one picture.
const RgbImage& Picture() {
    static const RgbImage picture = SphereStereogram();
    return picture;
}

// The span the decoder settles on for the picture, so that the floor searches the same.
stereo::SeparationSpan SpanOf(const stereo::DecodedDepth& decoded) {
    // The extra step at each end matters because a best match on the first or last separation is
    // refused: 128.3 and 159.6 give 127 to 161.
    return {static_cast<int32_t>(std::floor(decoded.nearSeparation)) - 1,
            static_cast<int32_t>(std::ceil(decoded.farSeparation)) + 1};
}

// Every window summed afresh; the same clearness tests and the same refinement.
image::Image<float> BruteForce(const RgbImage& picture, stereo::SeparationSpan span) {
    using stereo::kWindowHalfColumns;
    using stereo::kWindowHalfRows;
    const int32_t width = picture.Width(), height = picture.Height();
    // Pixels outside the matchable columns or without a clear match keep this NaN.
    image::Image<float> out(width, height, std::numeric_limits<float>::quiet_NaN());
    // The window loops do not check columns against the picture's sides, so this range has to keep
    // both windows inside for every separation of the span.
    const stereo::MatchableColumns columns = stereo::MatchableColumnsOf(width, span);
    std::vector<int32_t> score(static_cast<size_t>(span.Count()));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = columns.first; x < columns.end; ++x) {
            for (int32_t s = span.lowest; s <= span.highest; ++s) {
                int32_t sum = 0;
                // Rows beyond the top or bottom are left out, so windows there sum fewer pixels,
                // while the gap asked for below stays that of a full window.
                for (int32_t v = std::max(0, y - kWindowHalfRows);
                     v <= std::min(height - 1, y + kWindowHalfRows); ++v) {
                    for (int32_t u = -kWindowHalfColumns; u <= kWindowHalfColumns; ++u) {
                        // The same split as in SphereStereogram: s / 2 to the left and the rest to
                        // the right, so 129 reaches 64 left and 65 right.
                        const Rgb8 p = picture.At(x + u - s / 2, v);
                        const Rgb8 q = picture.At(x + u - s / 2 + s, v);
                        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                    }
                }
                score[s - span.lowest] = sum;
            }
            // Of equal scores the first wins, which is the smallest separation.
            const auto best = std::min_element(score.begin(), score.end());
            int32_t index = static_cast<int32_t>(best - score.begin());
            const int32_t bestScore = *best;
            int32_t runnerUp = std::numeric_limits<int32_t>::max(), other = 0;
            for (int32_t k = 0; k < span.Count(); ++k) {
                // The direct neighbours of the best are no rivals: a match lying between two whole
                // separations scores low on both.
                if (std::abs(k - index) > 1 && score[k] < runnerUp) runnerUp = score[k], other = k;
            }
            // The best score away from both candidates; it stays at the maximum when the span has
            // no such separation, and then the two-match case below is refused.
            int32_t third = std::numeric_limits<int32_t>::max();
            for (int32_t k = 0; k < span.Count(); ++k) {
                if (std::abs(k - index) > 1 && std::abs(k - other) > 1) {
                    third = std::min(third, score[k]);
                }
            }
            // Six levels for each pixel of a full window, summed over the three components.
            const int32_t gap = 6 * (2 * kWindowHalfRows + 1) * (2 * kWindowHalfColumns + 1);
            // a must be at most three quarters of b, as 300 is of 400, and also lower by the gap.
            // In a flat patch both scores can be 0, which passes the ratio, so the gap has to
            // refuse it.
            const auto clear = [&](int32_t a, int32_t b) {
                return a * 20 <= b * 15 && b - a >= gap;
            };
            const auto inside = [&](int32_t k) { return k > 0 && k < span.Count() - 1; };
            // An end of the span has a neighbour on one side only, and the refinement below reads
            // both.
            if (!inside(index)) continue;
            if (!clear(bestScore, runnerUp)) {
                // Both far below the rest, with a ridge between them: the nearer, the
                // smaller separation wall-eyed.
                const bool both = third != std::numeric_limits<int32_t>::max() &&
                                  bestScore * 4 <= third && runnerUp * 4 <= third;
                // other may become the index, so it must have two neighbours as well. The two lie
                // at least 2 apart, so the score halfway is neither of theirs: for 10 and 15 it is
                // that of 12.
                if (!inside(other) || !both ||
                    !clear(std::max(bestScore, runnerUp), score[(index + other) / 2])) {
                    continue;
                }
                index = std::min(index, other);
            }
            const int32_t before = score[index - 1], after = score[index + 1];
            // The steeper side sets the scale, and the offset leans towards the lower neighbour:
            // scores 500, 100, 300 give a rise of 400 and an offset of 0.5 * 200 / 400 = 0.25.
            // With no rise the offset is 0, which avoids dividing by zero.
            const int32_t rise = std::max(before, after) - score[index];
            const float offset =
                rise > 0 ? std::clamp(0.5f * (before - after) / rise, -0.5f, 0.5f) : 0.0f;
            out.At(x, y) = static_cast<float>(span.lowest + index) + offset;
        }
    }
    return out;
}

void BM_Decode(benchmark::State& state) {
    stereo::DecodeOptions options;
    options.threads = static_cast<int>(state.range(0));
    // Declared outside the loop because the counters are taken from the last result.
    stereo::DecodedDepth decoded;
    for (auto _ : state) {
        decoded = stereo::DecodeStereogram(Picture(), options);
        benchmark::DoNotOptimize(decoded.depth.Pixels().data());
    }
    state.counters["threads"] = stereo::ThreadCount(options.threads);
    state.counters["separations"] = SpanOf(decoded).Count();
    state.counters["matched"] = decoded.matchedShare;
}
// Real time is measured because the work is spread over threads, which the calling thread's
// processor time would not show.
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the whole-picture matching, on one thread, over the span the decoder chose:
// the part the floor does.
void BM_MatchOneThread(benchmark::State& state) {
    // The decoding that finds the span stays outside the timed loop; splitting the picture into
    // planes is inside it and counts.
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(Picture(), {});
    const stereo::SeparationSpan span = SpanOf(decoded);
    image::Image<float> separation(kWidth, kHeight);
    const std::vector<stereo::RowBand> bands = stereo::WholePictureBands(kHeight, 1);
    for (auto _ : state) {
        stereo::MatchBands(stereo::SplitPlanes(Picture()), span, bands, 1, separation);
        benchmark::DoNotOptimize(separation.Pixels().data());
    }
    state.counters["separations"] = span.Count();
}
BENCHMARK(BM_MatchOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BruteForceFloor(benchmark::State& state) {
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(Picture(), {});
    const stereo::SeparationSpan span = SpanOf(decoded);
    image::Image<float> fast(kWidth, kHeight);
    const std::vector<stereo::RowBand> bands = stereo::WholePictureBands(kHeight, 0);
    // Runs once before the timing, only to give the answers that the slow search is compared with.
    stereo::MatchBands(stereo::SplitPlanes(Picture()), span, bands, 0, fast);
    image::Image<float> slow;
    for (auto _ : state) {
        slow = BruteForce(Picture(), span);
        benchmark::DoNotOptimize(slow.Pixels().data());
    }
    // The floor searches exactly what the decoder searches: their answers agree.
    int64_t differ = 0;
    for (size_t i = 0; i < fast.Pixels().size(); ++i) {
        const float a = fast.Pixels()[i], b = slow.Pixels()[i];
        // NaN never equals itself, so two unmatched pixels need their own test to count as
        // agreeing. Matched ones must be exactly equal, with no tolerance.
        if (!(a == b || (std::isnan(a) && std::isnan(b)))) ++differ;
    }
    state.counters["separations"] = span.Count();
    state.counters["differing_pixels"] = static_cast<double>(differ);
}
// One iteration, since each pixel costs the number of separations times the window's area.
BENCHMARK(BM_BruteForceFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace molvex
