/*
 * Sets the text in the font, fits the box of its ink to the picture and turns the covered spans
 * into relief, delivered in stripes; the whole image is those same stripes drawn together.
 */
#include "depth/text_depth.h"

#include "depth/font_lookup.h"
#include "depth/glyph_coverage.h"
#include "depth/text_relief.h"
#include "image/image_error.h"

namespace molvex::depth {

std::string TextFontFile(const std::string& font) {
    return FindFontFile(font.empty() ? kDefaultFont : font);
}

stereo::DepthStripes TextDepthStripes(const std::string& text, const TextSettings& settings) {
    if (text.empty()) throw image::ImageError("text: the text is empty; give it as text:WORDS");
    const TextLayout layout(TextFontFile(settings.font), text);
    // Text of spaces alone passes the check above but has no box to fit below.
    if (!layout.Ink()) throw image::ImageError("text:" + text + ": no letters to draw");
    const Placement placement = FitCentred(*layout.Ink(), settings.width, settings.height);
    // The em in pixels, so that the default bevel grows with the letters: an em of 40 gives a
    // bevel of 2.
    const double em = placement.scale * layout.Face().UnitsPerEm();
    return ReliefStripes(CoverageSpans(layout, placement, settings.width, settings.height),
                         settings.bevel.value_or(kDefaultBevelShare * em), 1.0f, settings.threads);
}

image::Image<float> DrawTextDepth(const std::string& text, const TextSettings& settings) {
    return stereo::DrawWhole(TextDepthStripes(text, settings), settings.threads);
}

}  // namespace molvex::depth
