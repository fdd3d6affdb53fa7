#pragma once
// A colour pattern as 256 colours at most: its own colours when it has no more,
// else a palette chosen by libimagequant, every pixel mapped to its nearest entry.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/molvex_hide/indexed_bitmap.h"

namespace molvex::cli {

// rgba: red, green, blue, alpha per pixel, top row first (alpha is taken as opaque).
// The result keeps width, height and resolution; name is for the report.
IndexedImage ReduceColours(int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                           Resolution resolution, const std::string& name);

}  // namespace molvex::cli
