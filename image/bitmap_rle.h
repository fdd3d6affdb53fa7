#pragma once
// Run-length coded bitmap pixels (8 and 4 bits per index), decoded whole.

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace molvex::image {

// Decodes the coded bytes into width x height indices, top row first (the file
// stores the bottom row first). Pixels the code skips or never reaches are 0, and
// runs past the end of a row are cut there. Throws ImageError naming name when the
// code ends before its end-of-bitmap mark.
Image<uint8_t> DecodeBitmapRle(const std::vector<uint8_t>& coded, int32_t width, int32_t height,
                               int bitsPerIndex, const std::string& name);

}  // namespace molvex::image
