/*
 * Turns colours into palette indices by a full search of the palette, keeping each answer in a
 * table. Indices calls IndexOf for each pixel, and IndexOf searches only when the colour's slot
 * still holds 0. The palette is copied at construction, so kept answers stay true to it.
 */
#include "image/nearest_colour.h"

#include <algorithm>
#include <limits>

namespace molvex::image {

namespace {

constexpr size_t kColours = size_t{1} << 24;

size_t Key(Rgb8 colour) {
    // Red is the high byte: (1, 2, 3) gives 0x010203, or 66051.
    return static_cast<size_t>(colour.r) << 16 | static_cast<size_t>(colour.g) << 8 | colour.b;
}

// The first of the entries at the least squared distance.
uint8_t Nearest(const Palette& palette, Rgb8 colour) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < std::max(palette.count, 1); ++i) {
        const Rgb8 entry = palette.colours[static_cast<size_t>(i)];
        const int dr = entry.r - colour.r, dg = entry.g - colour.g, db = entry.b - colour.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

// make_unique zeroes the array, which marks each slot as not yet found.
NearestColour::NearestColour(const Palette& palette)
    : palette_(palette), found_(std::make_unique<std::atomic<uint16_t>[]>(kColours)) {}

uint8_t NearestColour::IndexOf(Rgb8 colour) const {
    std::atomic<uint16_t>& slot = found_[Key(colour)];
    uint16_t known = slot.load(std::memory_order_relaxed);
    if (known == 0) {
        // Threads that meet here find the same entry; either store will do.
        known = static_cast<uint16_t>(Nearest(palette_, colour) + 1);
        // Relaxed order is enough, as the slot holds the whole answer; entry 255 is kept as 256,
        // hence 16 bits.
        slot.store(known, std::memory_order_relaxed);
    }
    return static_cast<uint8_t>(known - 1);
}

Image<uint8_t> NearestColour::Indices(const RgbImage& picture) const {
    Image<uint8_t> indices(picture.Width(), picture.Height());
    const auto& colours = picture.Pixels();
    auto& out = indices.Pixels();
    for (size_t i = 0; i < colours.size(); ++i) out[i] = IndexOf(colours[i]);
    return indices;
}

}  // namespace molvex::image
