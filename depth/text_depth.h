#pragma once
// Depth maps of text: letters in relief, nearest, over a far background.

#include <cstdint>
#include <optional>
#include <string>

#include "depth/text_layout.h"
#include "image/image.h"
#include "stereo/depth_stripes.h"

namespace molvex::depth {

// The bevel when none is asked for, as a share of the letters' em size.
inline constexpr double kDefaultBevelShare = 1.0 / 20;

struct TextSettings {
    int32_t width = 1280, height = 720;
    std::string font;             // a file or a fontconfig name; empty for kDefaultFont
    std::optional<double> bevel;  // pixels
    int threads = 0;              // 0: every core
};

// The text's lines centred in the picture, the ink as large as fits inside the
// margin, flat tops at 1 and bevels of settings.bevel pixels (kDefaultBevelShare of
// the em when unset) down to 0. Throws ImageError for empty text, text with nothing
// to ink, and a font that cannot be found or read.
image::Image<float> DrawTextDepth(const std::string& text, const TextSettings& settings);
// The same as stripes, drawn a few rows at a time (see ReliefStripes).
stereo::DepthStripes TextDepthStripes(const std::string& text, const TextSettings& settings);

// The font file settings.font names (kDefaultFont when empty).
std::string TextFontFile(const std::string& font);

}  // namespace molvex::depth
