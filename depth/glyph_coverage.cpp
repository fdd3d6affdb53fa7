#include "depth/glyph_coverage.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace molvex::depth {

namespace {

constexpr double kSubpixels = 64;     // FreeType's 26.6 fixed point
constexpr double kFixedOne = 65536;   // and its 16.16
constexpr float kFullCoverage = 255;  // a span's coverage for an inked pixel

struct SpanTarget {
    image::Image<float>* coverage;
};

// The rasteriser counts rows upwards from the picture's bottom edge.
void TakeSpans(int y, int count, const FT_Span* spans, void* user) {
    image::Image<float>& coverage = *static_cast<SpanTarget*>(user)->coverage;
    const int32_t row = coverage.Height() - 1 - y;
    if (row < 0 || row >= coverage.Height()) return;
    float* pixels = coverage.Row(row);
    for (int i = 0; i < count; ++i) {
        const float share = static_cast<float>(spans[i].coverage) / kFullCoverage;
        const int32_t from = std::max<int32_t>(spans[i].x, 0);
        const int32_t to = std::min<int32_t>(spans[i].x + spans[i].len, coverage.Width());
        for (int32_t x = from; x < to; ++x) pixels[x] = std::max(pixels[x], share);
    }
}

FT_Pos Fixed26(double pixels) {
    return static_cast<FT_Pos>(std::lround(pixels * kSubpixels));
}

}  // namespace

void DrawCoverage(const TextLayout& layout, const Placement& placement,
                  image::Image<float>& coverage) {
    if (coverage.Empty()) return;
    const auto fixedScale =
        static_cast<FT_Fixed>(std::lround(placement.scale * kSubpixels * kFixedOne));
    const FT_Matrix scaling{fixedScale, 0, 0, fixedScale};
    SpanTarget target{&coverage};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = TakeSpans;
    params.user = &target;
    params.clip_box = {0, 0, coverage.Width(), coverage.Height()};
    const double bottom = coverage.Height() - placement.originY;  // v = 0, counted upwards
    for (const PlacedGlyph& glyph : layout.Glyphs()) {
        FT_Outline& outline = layout.Face().Outline(glyph.index);
        if (outline.n_points == 0) continue;
        FT_Outline_Transform(&outline, &scaling);
        FT_Outline_Translate(&outline, Fixed26(placement.originX + placement.scale * glyph.x),
                             Fixed26(bottom + placement.scale * glyph.y));
        FT_Outline_Render(layout.Face().Library(), &outline, &params);
    }
}

}  // namespace molvex::depth
