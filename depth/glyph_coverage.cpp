/*
 * Rasterises laid-out glyphs into runs of equal coverage, sent either straight into a picture or
 * into a list that gives rows later. Both ways go through Rasterise, which places each outline and
 * has FreeType call TakeSpans back with the runs. CoverageSpans gathers runs in its constructor
 * and in Add; Seal must then sort and index them before RowInked or Row is used.
 */
#include "depth/glyph_coverage.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <functional>

namespace molvex::depth {

namespace {

constexpr double kSubpixels = 64;     // FreeType's 26.6 fixed point
constexpr double kFixedOne = 65536;   // and its 16.16
constexpr float kFullCoverage = 255;  // a span's coverage for an inked pixel

// Told each run of one coverage, clipped to the picture, rows counted from the top.
using SpanTaker = std::function<void(int32_t row, int32_t from, int32_t to, float share)>;

struct SpanTarget {
    int32_t width, height;
    const SpanTaker* take;
};

// The rasteriser counts rows upwards from the picture's bottom edge.
void TakeSpans(int y, int count, const FT_Span* spans, void* user) {
    const SpanTarget& target = *static_cast<SpanTarget*>(user);
    // In a picture 100 rows high, y = 0 becomes row 99 and y = 99 becomes row 0.
    const int32_t row = target.height - 1 - y;
    if (row < 0 || row >= target.height) return;
    for (int i = 0; i < count; ++i) {
        const float share = static_cast<float>(spans[i].coverage) / kFullCoverage;
        const int32_t from = std::max<int32_t>(spans[i].x, 0);
        const int32_t to = std::min<int32_t>(spans[i].x + spans[i].len, target.width);
        if (from < to) (*target.take)(row, from, to, share);
    }
}

FT_Pos Fixed26(double pixels) {
    return static_cast<FT_Pos>(std::lround(pixels * kSubpixels));
}

void Rasterise(const TextLayout& layout, const Placement& placement, int32_t width, int32_t height,
               const SpanTaker& take) {
    if (width <= 0 || height <= 0) return;
    // Scales font units to 26.6 pixels in one step: at 0.05 pixels a unit the entry is 0.05 * 64 *
    // 65536, rounded to 209715, and 1000 units come out as 3200, which is 50 pixels.
    const auto fixedScale =
        static_cast<FT_Fixed>(std::lround(placement.scale * kSubpixels * kFixedOne));
    const FT_Matrix scaling{fixedScale, 0, 0, fixedScale};
    SpanTarget target{width, height, &take};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = TakeSpans;
    params.user = &target;
    params.clip_box = {0, 0, width, height};
    const double bottom = height - placement.originY;  // v = 0, counted upwards
    for (const PlacedGlyph& glyph : layout.Glyphs()) {
        FT_Outline& outline = layout.Face().Outline(glyph.index);
        if (outline.n_points == 0) continue;
        // This changes the outline in the face's own slot. Outline loads the glyph afresh for each
        // placed glyph, so a repeated letter is not scaled twice. The translation must follow the
        // scaling, since its offsets are already in 26.6 pixels.
        FT_Outline_Transform(&outline, &scaling);
        FT_Outline_Translate(&outline, Fixed26(placement.originX + placement.scale * glyph.x),
                             Fixed26(bottom + placement.scale * glyph.y));
        FT_Outline_Render(layout.Face().Library(), &outline, &params);
    }
}

}  // namespace

void DrawCoverage(const TextLayout& layout, const Placement& placement,
                  image::Image<float>& coverage) {
    Rasterise(layout, placement, coverage.Width(), coverage.Height(),
              [&](int32_t row, int32_t from, int32_t to, float share) {
                  float* pixels = coverage.Row(row);
                  // Where letters overlap the larger share is kept, as a sum could pass 1.
                  for (int32_t x = from; x < to; ++x) pixels[x] = std::max(pixels[x], share);
              });
}

CoverageSpans::CoverageSpans(const TextLayout& layout, const Placement& placement, int32_t width,
                             int32_t height)
    : width_(width), height_(height) {
    Add(layout, placement);
}

// Runs added after Seal stay outside the row index, and so out of Row, until Seal is called again.
void CoverageSpans::Add(const TextLayout& layout, const Placement& placement) {
    Rasterise(layout, placement, width_, height_,
              [&](int32_t row, int32_t from, int32_t to, float share) {
                  spans_.push_back({row, from, to, share});
              });
}

void CoverageSpans::Seal() {
    // The larger share wins wherever runs overlap, so their order within a row is free.
    std::stable_sort(spans_.begin(), spans_.end(),
                     [](const Span& a, const Span& b) { return a.row < b.row; });
    // One entry more than there are rows, so that row r ends where row r + 1 starts and an empty
    // row has two equal entries. Runs in rows 0, 0 and 2 of a 3-row picture give 0, 2, 2, 3.
    rowStarts_.assign(static_cast<size_t>(std::max(height_, 0)) + 1, 0);
    size_t at = 0;
    for (int32_t row = 0; row <= height_; ++row) {
        while (at < spans_.size() && spans_[at].row < row) ++at;
        rowStarts_[static_cast<size_t>(row)] = at;
    }
    spans_.shrink_to_fit();
}

void CoverageSpans::Row(int32_t row, float* coverage) const {
    std::fill_n(coverage, width_, 0.0f);
    for (size_t k = rowStarts_[row]; k < rowStarts_[row + 1]; ++k) {
        const Span& span = spans_[k];
        for (int32_t x = span.from; x < span.to; ++x)
            coverage[x] = std::max(coverage[x], span.share);
    }
}

}  // namespace molvex::depth
