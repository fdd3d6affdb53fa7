#pragma once
// Per-pixel matching of a stereogram: every pixel x of a row is taken as the middle of
// a pair of partners, x - floor(s/2) and x - floor(s/2) + s, for each whole separation
// s of a span, and the pair is scored by the sum of colour differences over a small
// window of rows and columns around it. The lowest score wins when it is clearly lower
// than every score away from it, and is refined to a fraction of a pixel by the meeting
// point of two lines of equal and opposite slope through it and its two neighbours.
// Sums of absolute differences rise in such a V about a shift between whole pixels,
// and the V finds quarter-pixel separations about a quarter closer than a parabola.
//
// Centring the pair on x puts a point's separation where the point itself lies in the
// picture, whichever way the stereogram was built. For odd s the middle is half a pixel
// right of x, which no surface smooth enough to be seen can tell from x.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "image/image.h"
#include "stereo/colour_planes.h"

namespace molvex::stereo {

// Whole separations lowest..highest, both included.
struct SeparationSpan {
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t Count() const { return highest - lowest + 1; }
    friend bool operator==(const SeparationSpan&, const SeparationSpan&) = default;
};

// Rows first..end-1 of the picture.
struct RowBand {
    int32_t first = 0;
    int32_t end = 0;
};

// The window a pair is scored over: rows and columns either side of it.
inline constexpr int32_t kWindowHalfRows = 2;
inline constexpr int32_t kWindowHalfColumns = 2;

// The columns first..end-1 whose pairs fit in the row at every separation of the span;
// only these are matched.
struct MatchableColumns {
    int32_t first = 0;
    int32_t end = 0;
};
MatchableColumns MatchableColumnsOf(int32_t width, SeparationSpan span);

// The widest separation a picture of this width can be matched at: both partners and
// their windows inside the row.
int32_t WidestMatchable(int32_t width);

// The bands to match rows in on `threads` threads: a few per thread, so uneven bands
// balance out.
std::vector<RowBand> BandsOf(RowBand rows, int threads);
// The same for the whole picture.
std::vector<RowBand> WholePictureBands(int32_t height, int threads);

// How a pixel's match is chosen. Where two separations both match clearly, the nearer
// is taken: the smaller one, or the larger when nearIsWider (crossed eyes). A noisy
// picture (grain, compression) raises every score alike, so there a match stands out
// less from the rest and is taken with less room.
struct MatchRule {
    bool nearIsWider = false;
    bool noisy = false;
};

// Writes the matched separation (px) of every pixel of the bands into separation, NaN
// where no match is clear, the minimum lies at an end of the span, or the pair does not
// fit in the row. separation is the picture's size. The planes must hold the rows of
// the bands and the window's rows either side of them that lie in the picture. Per
// thread the work holds two rows of scores, width x span, whatever the picture's height.
void MatchBands(const ColourPlanes& planes, SeparationSpan span, std::span<const RowBand> bands,
                int threads, image::Image<float>& separation, MatchRule rule = {});
// The same, writing each picture row y of the bands where separation(y) points.
using SeparationRows = std::function<float*(int32_t y)>;
void MatchBands(const ColourPlanes& planes, SeparationSpan span, std::span<const RowBand> bands,
                int threads, const SeparationRows& separation, MatchRule rule = {});

}  // namespace molvex::stereo
