/*
 * Turns full colours into palette indices by table lookup. The constructor divides the colour cube
 * into 32 x 32 x 32 cells and searches the palette once for each; IndexOf and Indices then only
 * look up cells. Colours sharing a cell share an answer, so the match is approximate near cell
 * borders.
 */
#include "tools/molvex_animate/nearest_colour.h"

#include <algorithm>
#include <limits>

namespace molvex::animate {

namespace {

constexpr int kCellBits = 5;
constexpr int kCells = 1 << kCellBits;

// Keeps the top five bits of each channel, red most significant, in the order the constructor
// fills: (255, 128, 7) gives 31, 16, 0 and cell 32256.
size_t CellOf(image::Rgb8 colour) {
    constexpr int shift = 8 - kCellBits;
    return (static_cast<size_t>(colour.r >> shift) * kCells + (colour.g >> shift)) * kCells +
           (colour.b >> shift);
}

uint8_t Nearest(const image::Palette& palette, int r, int g, int b) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < std::max(palette.count, 1); ++i) {
        const image::Rgb8 entry = palette.colours[static_cast<size_t>(i)];
        const int dr = entry.r - r, dg = entry.g - g, db = entry.b - b;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison gives ties to the lower index.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

NearestColour::NearestColour(const image::Palette& palette)
    : palette_(palette), cells_(static_cast<size_t>(kCells) * kCells * kCells) {
    constexpr int step = 1 << (8 - kCellBits);
    for (int r = 0; r < kCells; ++r) {
        for (int g = 0; g < kCells; ++g) {
            for (int b = 0; b < kCells; ++b) {
                // Each cell is judged at its middle: red cell 31 covers 248 to 255 and is tried as
                // 252.
                cells_[(static_cast<size_t>(r) * kCells + g) * kCells + b] =
                    Nearest(palette, r * step + step / 2, g * step + step / 2, b * step + step / 2);
            }
        }
    }
}

uint8_t NearestColour::IndexOf(image::Rgb8 colour) const {
    return cells_[CellOf(colour)];
}

image::Image<uint8_t> NearestColour::Indices(const image::RgbImage& picture) const {
    image::Image<uint8_t> indices(picture.Width(), picture.Height());
    const std::vector<image::Rgb8>& colours = picture.Pixels();
    std::vector<uint8_t>& out = indices.Pixels();
    for (size_t i = 0; i < colours.size(); ++i) out[i] = IndexOf(colours[i]);
    return indices;
}

}  // namespace molvex::animate
