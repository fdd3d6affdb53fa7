// The scrolling message, in a real font: the message is laid out once, placed at the
// frame's scroll, drawn as coverage and raised into relief with a rounded bevel.
// Each frame places the outlines afresh, so the scroll moves by fractions of a pixel
// and the depth has no steps at any scale.

#include "depth/bevel.h"
#include "depth/glyph_coverage.h"
#include "depth/text_depth.h"
#include "stereo/scenes.h"

namespace molvex::stereo {

image::Image<float> DrawScrollingText(int32_t width, int32_t height, const std::string& text,
                                      double phase, int threads, const std::string& font) {
    image::Image<float> depth(width, height, 0.0f);
    if (width == 0 || height == 0 || text.empty()) return depth;
    const depth::TextLayout layout(depth::TextFontFile(font), text);
    if (!layout.Ink()) return depth;
    const depth::Box& ink = *layout.Ink();
    const double scale = kTextCell * height / ink.Height();
    const double textWidth = scale * ink.Width();
    const double left = textWidth <= width ? (width - textWidth) / 2 : kTextMargin * width;
    // A gap of the picture's width: one copy leaves on the left as the next enters
    // at the right, and the copy at the end of the loop stands where the first began.
    const double period = textWidth + width;
    const double shift = phase * period;
    depth::Placement placement{scale, 0, height / 2.0 + scale * (ink.bottom + ink.top) / 2};
    image::Image<float> coverage(width, height, 0.0f);
    for (const int copy : {0, 1}) {
        placement.originX = left - shift + copy * period - scale * ink.left;
        depth::DrawCoverage(layout, placement, coverage);
    }
    const double em = scale * layout.Face().UnitsPerEm();
    depth = depth::BevelledRelief(coverage, depth::kDefaultBevelShare * em, threads);
    for (float& z : depth.Pixels()) z *= static_cast<float>(kTextRelief);
    return depth;
}

}  // namespace molvex::stereo
