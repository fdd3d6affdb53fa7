#pragma once
// Depth maps as molvex-depth writes them, read back for the tests: 16-bit grey PNG
// files, 0 far and 1 near.

#include <string>

#include "depth/framing.h"
#include "image/image.h"

namespace molvex::test {

inline constexpr char kDejaVuSansBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The file's samples over 65535; a file that is not a 16-bit grey PNG fails the test.
image::Image<float> ReadDepthPng(const std::string& path);

// The glyph's outline bounds in the font's own units, read straight from the font.
depth::Box GlyphBox(const std::string& fontFile, char32_t character);

}  // namespace molvex::test
