#include "stereo/separation_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

namespace {

constexpr int32_t kWindowRows = 2 * kWindowHalfRows + 1;
constexpr int32_t kWindowColumns = 2 * kWindowHalfColumns + 1;
constexpr int32_t kMaxPixelDifference = 3 * 255;
// Scores stay in 16 bits, which halves the memory traffic and doubles the lanes.
static_assert(kWindowRows * kWindowColumns * kMaxPixelDifference < 0xFFFF);
constexpr uint16_t kNoScore = 0xFFFF;

// A match is clear when its score is at most this share of the best score two or more
// separations away (a larger share for noisy pictures, where the noise adds to every
// score alike)...
constexpr int kClearDenominator = 20;
inline int ClearNumerator(bool noisy) {
    return noisy ? 18 : 15;
}
// ...and lower than it by at least this much per pixel of the window, so that flat
// colour, where every separation scores alike, is never matched.
constexpr int kClearGapPerPixel = 6;
// Two matches count when each is at most this fraction of the best score away from
// both: on a thin shape both match as well as any match does, while beside a near
// shape, where one eye sees what the other cannot, a texture matches two ways partly.
constexpr int kBothDenominator = 4;

// A thread's scores: column sums of the window for every separation (indexed by the
// left partner), then the window sums (indexed by the middle pixel).
struct Scratch {
    std::vector<uint16_t> columnSums;
    std::vector<uint16_t> scores;
    std::vector<uint16_t> best;
    std::vector<uint16_t> runnerUp;
    std::vector<int16_t> bestIndex;
    std::vector<int16_t> runnerUpIndex;
    std::vector<uint16_t> third;
};

inline uint16_t PixelDifference(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t i,
                                int32_t s) {
    return static_cast<uint16_t>(std::abs(r[i] - r[i + s]) + std::abs(g[i] - g[i + s]) +
                                 std::abs(b[i] - b[i + s]));
}

// sums[i] += difference of row y between i and i + s, for every pair in the row.
void AddRow(const ColourPlanes& planes, int32_t y, int32_t s, uint16_t* __restrict sums) {
    const uint8_t* r = planes.Red(y);
    const uint8_t* g = planes.Green(y);
    const uint8_t* b = planes.Blue(y);
    const int32_t pairs = planes.width - s;
    for (int32_t i = 0; i < pairs; ++i) sums[i] += PixelDifference(r, g, b, i, s);
}

// sums[i] -= the same, as the window leaves the bottom of the picture.
void DropRow(const ColourPlanes& planes, int32_t y, int32_t s, uint16_t* __restrict sums) {
    const uint8_t* r = planes.Red(y);
    const uint8_t* g = planes.Green(y);
    const uint8_t* b = planes.Blue(y);
    const int32_t pairs = planes.width - s;
    for (int32_t i = 0; i < pairs; ++i) {
        sums[i] = static_cast<uint16_t>(sums[i] - PixelDifference(r, g, b, i, s));
    }
}

// Moves the column sums down a row: adds row `in` and takes off row `out`. The sums
// wrap in between but never in the end, so 16-bit arithmetic stays exact.
void SlideRow(const ColourPlanes& planes, int32_t in, int32_t out, int32_t s,
              uint16_t* __restrict sums) {
    const uint8_t *ri = planes.Red(in), *gi = planes.Green(in), *bi = planes.Blue(in);
    const uint8_t *ro = planes.Red(out), *go = planes.Green(out), *bo = planes.Blue(out);
    const int32_t pairs = planes.width - s;
    for (int32_t i = 0; i < pairs; ++i) {
        sums[i] = static_cast<uint16_t>(sums[i] + PixelDifference(ri, gi, bi, i, s) -
                                        PixelDifference(ro, go, bo, i, s));
    }
}

// Window sums by middle pixel from the column sums by left partner; kNoScore where
// the window does not fit.
void ScoreRow(const uint16_t* __restrict sums, int32_t width, int32_t s,
              uint16_t* __restrict scores) {
    const int32_t half = s / 2;
    const int32_t firstLeft = kWindowHalfColumns;
    const int32_t lastLeft = width - s - 1 - kWindowHalfColumns;
    std::fill(scores, scores + width, kNoScore);
    for (int32_t i = firstLeft; i <= lastLeft; ++i) {
        uint16_t sum = 0;
        for (int32_t k = -kWindowHalfColumns; k <= kWindowHalfColumns; ++k) sum += sums[i + k];
        scores[i + half] = sum;
    }
}

void KeepBest(const uint16_t* __restrict scores, int32_t width, int16_t index,
              uint16_t* __restrict best, int16_t* __restrict bestIndex) {
    for (int32_t x = 0; x < width; ++x) {
        const bool lower = scores[x] < best[x];
        best[x] = lower ? scores[x] : best[x];
        bestIndex[x] = lower ? index : bestIndex[x];
    }
}

// All ones where index is two or more separations from other, else none: a mask in 16
// bits, so that the loops below vectorise.
inline uint16_t AwayMask(int16_t other, int16_t index) {
    return static_cast<uint16_t>(other - index + 1) > 2 ? uint16_t{0xFFFF} : uint16_t{0};
}

void KeepRunnerUp(const uint16_t* __restrict scores, int32_t width, int16_t index,
                  const int16_t* __restrict bestIndex, uint16_t* __restrict runnerUp,
                  int16_t* __restrict runnerUpIndex) {
    for (int32_t x = 0; x < width; ++x) {
        // kNoScore where not away, since it has every bit set.
        const auto candidate = static_cast<uint16_t>(scores[x] | ~AwayMask(bestIndex[x], index));
        const auto lower = static_cast<int16_t>(-static_cast<int16_t>(candidate < runnerUp[x]));
        runnerUp[x] = std::min(runnerUp[x], candidate);
        runnerUpIndex[x] = static_cast<int16_t>((index & lower) | (runnerUpIndex[x] & ~lower));
    }
}

// The best score away from both the best and the runner-up: what two matches of one
// pixel must both stand out from.
void KeepThird(const uint16_t* __restrict scores, int32_t width, int16_t index,
               const int16_t* __restrict bestIndex, const int16_t* __restrict runnerUpIndex,
               uint16_t* __restrict third) {
    for (int32_t x = 0; x < width; ++x) {
        const auto away = static_cast<uint16_t>(AwayMask(bestIndex[x], index) &
                                                AwayMask(runnerUpIndex[x], index));
        third[x] = std::min(third[x], static_cast<uint16_t>(scores[x] | ~away));
    }
}

float Refined(const uint16_t* scores, int32_t width, int32_t index, int32_t x) {
    const int32_t before = scores[static_cast<size_t>(index - 1) * width + x];
    const int32_t at = scores[static_cast<size_t>(index) * width + x];
    const int32_t after = scores[static_cast<size_t>(index + 1) * width + x];
    if (before == kNoScore || after == kNoScore) return 0;
    const int32_t rise = std::max(before, after) - at;
    if (rise <= 0) return 0;
    const float offset = 0.5f * static_cast<float>(before - after) / static_cast<float>(rise);
    return std::clamp(offset, -0.5f, 0.5f);
}

// A score clearly below another: a match against what does not match.
bool ClearlyBelow(int32_t score, int32_t other, bool noisy) {
    constexpr int32_t gap = kClearGapPerPixel * kWindowRows * kWindowColumns;
    return score != kNoScore && score * kClearDenominator <= other * ClearNumerator(noisy) &&
           other - score >= gap;
}

// Two matches of one pixel, each far below every other score: a pixel half-way
// between two surfaces (at a near shape's edge) matches both partly, and stays without
// a match. The two must also be apart, with a ridge of clearly higher scores between
// them, not the two sides of one broad valley, as a smooth texture makes.
bool BothFarBelow(int32_t best, int32_t runnerUp, int32_t third) {
    return third != kNoScore && best * kBothDenominator <= third &&
           runnerUp * kBothDenominator <= third;
}

void ChooseRow(const Scratch& scratch, int32_t width, SeparationSpan span, MatchRule rule,
               float* out) {
    const int32_t count = span.Count();
    const auto inside = [&](int32_t index) { return index > 0 && index < count - 1; };
    // Nearer the sides, some separations of the span cannot be tried, and the best of
    // the rest may be anything.
    const MatchableColumns columns = MatchableColumnsOf(width, span);
    for (int32_t x = 0; x < width; ++x) {
        if (x < columns.first || x >= columns.end) {
            out[x] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        int32_t index = scratch.bestIndex[x];
        const int32_t best = scratch.best[x];
        const int32_t runnerUp = scratch.runnerUp[x];
        bool clear = inside(index) && ClearlyBelow(best, runnerUp, rule.noisy);
        // A thin shape in front of a surface leaves that surface seen by both eyes
        // around it, so the pixels on the shape repeat at both depths: the nearer is
        // the one in front, the one the picture shows there.
        const int32_t other = scratch.runnerUpIndex[x];
        if (!clear && inside(index) && inside(other) &&
            BothFarBelow(best, runnerUp, scratch.third[x])) {
            clear = true;
            if ((other > index) == rule.nearIsWider) index = other;
        }
        out[x] = clear ? static_cast<float>(span.lowest + index) +
                             Refined(scratch.scores.data(), width, index, x)
                       : std::numeric_limits<float>::quiet_NaN();
    }
}

void MatchBand(const ColourPlanes& planes, SeparationSpan span, RowBand band, MatchRule rule,
               Scratch& scratch, const SeparationRows& separation) {
    const int32_t width = planes.width;
    const int32_t height = planes.height;
    const int32_t count = span.Count();
    const size_t plane = static_cast<size_t>(count) * width;
    scratch.columnSums.assign(plane, 0);
    scratch.scores.resize(plane);
    scratch.best.resize(width);
    scratch.runnerUp.resize(width);
    scratch.bestIndex.resize(width);
    scratch.runnerUpIndex.resize(width);
    scratch.third.resize(width);

    for (int32_t index = 0; index < count; ++index) {
        uint16_t* sums = scratch.columnSums.data() + static_cast<size_t>(index) * width;
        const int32_t s = span.lowest + index;
        for (int32_t y = std::max(0, band.first - kWindowHalfRows);
             y <= std::min(height - 1, band.first + kWindowHalfRows); ++y) {
            AddRow(planes, y, s, sums);
        }
    }
    for (int32_t y = band.first; y < band.end; ++y) {
        const int32_t in = y + kWindowHalfRows;
        const int32_t out = y - kWindowHalfRows - 1;
        std::fill(scratch.best.begin(), scratch.best.end(), kNoScore);
        std::fill(scratch.bestIndex.begin(), scratch.bestIndex.end(), int16_t{0});
        std::fill(scratch.runnerUp.begin(), scratch.runnerUp.end(), kNoScore);
        std::fill(scratch.runnerUpIndex.begin(), scratch.runnerUpIndex.end(), int16_t{0});
        std::fill(scratch.third.begin(), scratch.third.end(), kNoScore);
        for (int32_t index = 0; index < count; ++index) {
            const size_t offset = static_cast<size_t>(index) * width;
            uint16_t* sums = scratch.columnSums.data() + offset;
            uint16_t* scores = scratch.scores.data() + offset;
            const int32_t s = span.lowest + index;
            if (y > band.first) {
                const bool adds = in < height;
                const bool drops = out >= 0;
                if (adds && drops) {
                    SlideRow(planes, in, out, s, sums);
                } else if (adds) {
                    AddRow(planes, in, s, sums);
                } else if (drops) {
                    DropRow(planes, out, s, sums);
                }
            }
            ScoreRow(sums, width, s, scores);
            KeepBest(scores, width, static_cast<int16_t>(index), scratch.best.data(),
                     scratch.bestIndex.data());
        }
        for (int32_t index = 0; index < count; ++index) {
            KeepRunnerUp(scratch.scores.data() + static_cast<size_t>(index) * width, width,
                         static_cast<int16_t>(index), scratch.bestIndex.data(),
                         scratch.runnerUp.data(), scratch.runnerUpIndex.data());
        }
        for (int32_t index = 0; index < count; ++index) {
            KeepThird(scratch.scores.data() + static_cast<size_t>(index) * width, width,
                      static_cast<int16_t>(index), scratch.bestIndex.data(),
                      scratch.runnerUpIndex.data(), scratch.third.data());
        }
        ChooseRow(scratch, width, span, rule, separation(y));
    }
}

}  // namespace

MatchableColumns MatchableColumnsOf(int32_t width, SeparationSpan span) {
    return {span.highest / 2 + kWindowHalfColumns,
            width - (span.highest - span.highest / 2) - kWindowHalfColumns};
}

int32_t WidestMatchable(int32_t width) {
    return width - 2 * kWindowHalfColumns - 2;
}

std::vector<RowBand> BandsOf(RowBand rows, int threads) {
    constexpr int kBandsPerThread = 4;
    constexpr int32_t kShortestBand = 8;
    const int32_t wanted = std::max(1, ThreadCount(threads) * kBandsPerThread);
    const int32_t count = rows.end - rows.first;
    const int32_t each = std::max(kShortestBand, (count + wanted - 1) / wanted);
    std::vector<RowBand> bands;
    for (int32_t first = rows.first; first < rows.end; first += each) {
        bands.push_back({first, std::min(rows.end, first + each)});
    }
    return bands;
}

std::vector<RowBand> WholePictureBands(int32_t height, int threads) {
    return BandsOf({0, height}, threads);
}

void MatchBands(const ColourPlanes& planes, SeparationSpan span, std::span<const RowBand> bands,
                int threads, image::Image<float>& separation, MatchRule rule) {
    MatchBands(
        planes, span, bands, threads, [&](int32_t y) { return separation.Row(y); }, rule);
}

void MatchBands(const ColourPlanes& planes, SeparationSpan span, std::span<const RowBand> bands,
                int threads, const SeparationRows& separation, MatchRule rule) {
    std::vector<Scratch> scratch(static_cast<size_t>(ThreadCount(threads)));
    ForEachRow(static_cast<int32_t>(bands.size()), threads, [&](int32_t band, int worker) {
        MatchBand(planes, span, bands[static_cast<size_t>(band)], rule, scratch[worker],
                  separation);
    });
}

}  // namespace molvex::stereo
