/*
 * Resizes an indexed pattern to a given width by picking source pixels, without blending. The
 * source column and row of each output pixel are worked out once, in two tables, and the copying
 * loop then only looks them up.
 */
#include "tools/molvex_hide/pattern_scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace molvex::cli {

namespace {

// The source pixel of each of count pixels: the centre of pixel i falls at
// (i + 1/2) * from / count in the source.
std::vector<int32_t> NearestSources(int32_t count, int32_t from) {
    std::vector<int32_t> sources(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The half is cleared by doubling both sides, which keeps the sum in whole numbers: 4
        // pixels from 2 give 2/8, 6/8, 10/8 and 14/8, so sources 0, 0, 1, 1. The product needs 64
        // bits.
        const int64_t source = (2 * int64_t{i} + 1) * from / (2 * int64_t{count});
        sources[static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>(source, from - 1));
    }
    return sources;
}

}  // namespace

image::IndexedImage ScaledPattern(const image::IndexedImage& pattern, int32_t width) {
    const int32_t fromWidth = pattern.indices.Width();
    const int32_t fromHeight = pattern.indices.Height();
    // The pattern must be at least one pixel wide, as its width divides here.
    const double factor = static_cast<double>(width) / fromWidth;
    // A flat pattern could round away: 4 rows at a factor of 0.1 give 0.4, which rounds to 0 and
    // is raised to 1.
    const auto height =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(fromHeight * factor)));
    const std::vector<int32_t> columns = NearestSources(width, fromWidth);
    const std::vector<int32_t> rows = NearestSources(height, fromHeight);

    image::IndexedImage scaled;
    scaled.palette = pattern.palette;
    scaled.resolution = pattern.resolution;
    scaled.indices = image::Image<uint8_t>(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = pattern.indices.Row(rows[static_cast<size_t>(y)]);
        uint8_t* to = scaled.indices.Row(y);
        for (int32_t x = 0; x < width; ++x) to[x] = from[columns[static_cast<size_t>(x)]];
    }
    return scaled;
}

}  // namespace molvex::cli
