#pragma once
// A pattern scaled to a new width, for a far separation set in physical units.

#include <cstdint>

#include "image/image.h"

namespace molvex::cli {

// Nearest neighbour on the indices, the height scaled by the same factor (at least
// one row), so that the pattern's colours stay exactly its own.
image::IndexedImage ScaledPattern(const image::IndexedImage& pattern, int32_t width);

}  // namespace molvex::cli
