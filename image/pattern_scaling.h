#pragma once
// A pattern scaled to a new width, for a far separation set in physical units.

#include <cstdint>

#include "image/image.h"

namespace molvex::image {

// Nearest neighbour on the indices, so that the pattern's colours stay exactly its
// own; the height is scaled by the same factor (to at least one row), and only its
// first mostRows rows are kept: rows past the picture's are never shown.
// pattern must hold at least one pixel, and width and mostRows be at least 1; the
// palette and resolution are kept.
IndexedImage ScaledPattern(const IndexedImage& pattern, int32_t width, int32_t mostRows);
// The same of a full-colour pattern.
RgbImage ScaledPattern(const RgbImage& pattern, int32_t width, int32_t mostRows);

}  // namespace molvex::image
