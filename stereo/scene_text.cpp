// The scrolling message, in a real font: the message is laid out once, placed at the
// frame's scroll, drawn as coverage and raised into relief with a rounded bevel.
// Each frame places the outlines afresh, so the scroll moves by fractions of a pixel
// and the depth has no steps at any scale. A frame is drawn stripe by stripe (see
// depth::ReliefStripes).

#include "depth/glyph_coverage.h"
#include "depth/text_depth.h"
#include "depth/text_relief.h"
#include "stereo/scenes.h"

namespace molvex::stereo {

DepthStripes ScrollingTextStripes(int32_t width, int32_t height, const std::string& text,
                                  double phase, int threads, const std::string& font) {
    if (width == 0 || height == 0 || text.empty()) return FarPlaneStripes(width, height);
    const depth::TextLayout layout(depth::TextFontFile(font), text);
    if (!layout.Ink()) return FarPlaneStripes(width, height);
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
    const double em = scale * layout.Face().UnitsPerEm();
    return depth::ReliefStripes(std::move(spans), depth::kDefaultBevelShare * em,
                                static_cast<float>(kTextRelief), threads);
}

image::Image<float> DrawScrollingText(int32_t width, int32_t height, const std::string& text,
                                      double phase, int threads, const std::string& font) {
    return DrawWhole(ScrollingTextStripes(width, height, text, phase, threads, font), threads);
}

}  // namespace molvex::stereo
