#pragma once
// Where one frame of an animation differs from the frame before it.

#include <cstdint>

#include "image/image.h"

namespace molvex::image {

struct PixelRectangle {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRectangle&, const PixelRectangle&) = default;
};

// The smallest rectangle holding every pixel where next differs from previous (of
// the same size); empty when none does.
PixelRectangle ChangedRectangle(const Image<uint8_t>& previous, const Image<uint8_t>& next);

}  // namespace molvex::image
