// The scrolling message, in a real font: the message is laid out once, placed at the
// frame's scroll, drawn as coverage and raised into relief with a rounded bevel.
// Each frame places the outlines afresh, so the scroll moves by fractions of a pixel
// and the depth has no steps at any scale. The coverage is kept as the rasteriser's
// runs and the outline as its cut pixels, so a frame is drawn stripe by stripe.

#include <algorithm>
#include <memory>

#include "depth/bevel.h"
#include "depth/edge_distance.h"
#include "depth/glyph_coverage.h"
#include "depth/text_depth.h"
#include "stereo/scenes.h"

namespace molvex::stereo {

namespace {

DepthStripes FarPlane(int32_t width, int32_t height) {
    return {width, height, kSceneStripeRows, [width](int32_t, int32_t count, float* depth) {
                std::fill_n(depth, static_cast<size_t>(count) * static_cast<size_t>(width), 0.0f);
            }};
}

// What every stripe of a frame reads.
struct TextFrame {
    TextFrame(depth::CoverageSpans inked, int32_t first, int32_t last, double bevelWidth,
              int threads)
        : spans(std::move(inked)),
          cuts(
              spans.Width(), spans.Height(),
              [this](int32_t row, float* coverage) { spans.Row(row, coverage); }, first, last,
              threads),
          bevel(bevelWidth) {}
    depth::CoverageSpans spans;
    depth::EdgeCuts cuts;
    double bevel;
};

// A row no ink reaches lies outside the letters, and every such pixel is at least
// half a pixel out: it stands at the far plane, as rows far from the ink do.
void DrawTextStripe(const TextFrame& frame, int32_t first, int32_t count, float* depth) {
    const auto width = static_cast<size_t>(frame.spans.Width());
    bool inked = false;
    for (int32_t k = 0; k < count; ++k) inked = inked || frame.spans.RowInked(first + k);
    if (!inked) {
        std::fill_n(depth, static_cast<size_t>(count) * width, 0.0f);
        return;
    }
    std::vector<float> coverage(static_cast<size_t>(count) * width);
    for (int32_t k = 0; k < count; ++k)
        frame.spans.Row(first + k, coverage.data() + static_cast<size_t>(k) * width);
    // Beyond the bevel every pixel stands flat, inside or out: no nearer distances
    // are needed.
    frame.cuts.Distances(first, count, coverage.data(), frame.bevel + 2, depth);
    for (size_t i = 0; i < static_cast<size_t>(count) * width; ++i)
        depth[i] = depth::BevelHeight(depth[i], frame.bevel) * static_cast<float>(kTextRelief);
}

}  // namespace

DepthStripes ScrollingTextStripes(int32_t width, int32_t height, const std::string& text,
                                  double phase, int threads, const std::string& font) {
    if (width == 0 || height == 0 || text.empty()) return FarPlane(width, height);
    const depth::TextLayout layout(depth::TextFontFile(font), text);
    if (!layout.Ink()) return FarPlane(width, height);
    const depth::Box& ink = *layout.Ink();
    const double scale = kTextCell * height / ink.Height();
    const double textWidth = scale * ink.Width();
    const double left = textWidth <= width ? (width - textWidth) / 2 : kTextMargin * width;
    // A gap of the picture's width: one copy leaves on the left as the next enters
    // at the right, and the copy at the end of the loop stands where the first began.
    const double period = textWidth + width;
    const double shift = phase * period;
    const depth::Placement placement{scale, 0, height / 2.0 + scale * (ink.bottom + ink.top) / 2};
    const auto copyAt = [&](int copy) {
        depth::Placement copyPlacement = placement;
        copyPlacement.originX = left - shift + copy * period - scale * ink.left;
        return copyPlacement;
    };
    depth::CoverageSpans spans(layout, copyAt(0), width, height);
    spans.Add(layout, copyAt(1));
    spans.Seal();
    int32_t first = height, last = -1;
    for (int32_t row = 0; row < height; ++row) {
        if (!spans.RowInked(row)) continue;
        first = std::min(first, row);
        last = row;
    }
    const double em = scale * layout.Face().UnitsPerEm();
    auto frame = std::make_shared<const TextFrame>(std::move(spans), first, last,
                                                   depth::kDefaultBevelShare * em, threads);
    return {width, height, kSceneStripeRows,
            [frame](int32_t firstRow, int32_t count, float* depth) {
                DrawTextStripe(*frame, firstRow, count, depth);
            }};
}

image::Image<float> DrawScrollingText(int32_t width, int32_t height, const std::string& text,
                                      double phase, int threads, const std::string& font) {
    return DrawWhole(ScrollingTextStripes(width, height, text, phase, threads, font), threads);
}

}  // namespace molvex::stereo
