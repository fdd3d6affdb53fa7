#include "depth/text_depth.h"

#include "depth/bevel.h"
#include "depth/font_lookup.h"
#include "depth/glyph_coverage.h"
#include "image/image_error.h"

namespace molvex::depth {

std::string TextFontFile(const std::string& font) {
    return FindFontFile(font.empty() ? kDefaultFont : font);
}

image::Image<float> LayoutRelief(const TextLayout& layout, const Placement& placement,
                                 int32_t width, int32_t height, std::optional<double> bevel,
                                 int threads) {
    image::Image<float> coverage(width, height, 0.0f);
    DrawCoverage(layout, placement, coverage);
    const double em = placement.scale * layout.Face().UnitsPerEm();
    return BevelledRelief(coverage, bevel.value_or(kDefaultBevelShare * em), threads);
}

image::Image<float> DrawTextDepth(const std::string& text, const TextSettings& settings) {
    if (text.empty()) throw image::ImageError("text: the text is empty; give it as text:WORDS");
    const TextLayout layout(TextFontFile(settings.font), text);
    if (!layout.Ink()) throw image::ImageError("text:" + text + ": no letters to draw");
    const Placement placement = FitCentred(*layout.Ink(), settings.width, settings.height);
    return LayoutRelief(layout, placement, settings.width, settings.height, settings.bevel,
                        settings.threads);
}

}  // namespace molvex::depth
