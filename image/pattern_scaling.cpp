#include "image/pattern_scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace molvex::image {

namespace {

// The source pixel of the first count of scaled pixels: the centre of pixel i falls
// at (i + 1/2) * from / scaled in the source.
std::vector<int32_t> NearestSources(int32_t count, int32_t from, int64_t scaled) {
    std::vector<int32_t> sources(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int64_t source = (2 * int64_t{i} + 1) * from / (2 * scaled);
        sources[static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>(source, from - 1));
    }
    return sources;
}

}  // namespace

IndexedImage ScaledPattern(const IndexedImage& pattern, int32_t width, int32_t mostRows) {
    const int32_t fromWidth = pattern.indices.Width();
    const int32_t fromHeight = pattern.indices.Height();
    const double factor = static_cast<double>(width) / fromWidth;
    const int64_t scaledHeight = std::max<int64_t>(1, std::llround(fromHeight * factor));
    const auto height =
        static_cast<int32_t>(std::min<int64_t>(scaledHeight, std::max(mostRows, 1)));
    const std::vector<int32_t> columns = NearestSources(width, fromWidth, width);
    const std::vector<int32_t> rows = NearestSources(height, fromHeight, scaledHeight);

    IndexedImage scaled;
    scaled.palette = pattern.palette;
    scaled.resolution = pattern.resolution;
    scaled.indices = Image<uint8_t>(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = pattern.indices.Row(rows[static_cast<size_t>(y)]);
        uint8_t* to = scaled.indices.Row(y);
        for (int32_t x = 0; x < width; ++x) to[x] = from[columns[static_cast<size_t>(x)]];
    }
    return scaled;
}

}  // namespace molvex::image
