#include "tools/molvex_hide/colour_reduction.h"

#include <libimagequant.h>

#include <memory>
#include <unordered_map>

#include "tools/molvex_hide/job_failure.h"

namespace molvex::cli {

namespace {

constexpr size_t kMostColours = 256;

uint32_t ColourAt(const std::vector<uint8_t>& rgba, size_t pixel) {
    const uint8_t* at = &rgba[4 * pixel];
    return (uint32_t{at[0]} << 16) | (uint32_t{at[1]} << 8) | at[2];
}

// A picture of at most 256 colours keeps them exactly, numbered in the order they
// first appear from the top row down; false when it has more.
bool IndexOwnColours(const std::vector<uint8_t>& rgba, IndexedImage& image) {
    std::unordered_map<uint32_t, uint8_t> indexOf;
    const size_t pixels = image.indices.size();
    for (size_t p = 0; p < pixels; ++p) {
        const uint32_t colour = ColourAt(rgba, p);
        auto found = indexOf.find(colour);
        if (found == indexOf.end()) {
            if (indexOf.size() == kMostColours) return false;
            const auto index = static_cast<uint8_t>(indexOf.size());
            found = indexOf.emplace(colour, index).first;
            image.palette[index] =
                PaletteEntry{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16), 0};
        }
        image.indices[p] = found->second;
    }
    return true;
}

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

}  // namespace

IndexedImage ReduceColours(int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                           Resolution resolution, const std::string& name) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.resolution = resolution;
    image.indices.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (IndexOwnColours(rgba, image)) return image;

    // Opaque copies: a bitmap keeps no transparency, and the palette should not
    // spend entries on it.
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;

    const std::string failure = name + ": cannot reduce its colours to 256";
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), static_cast<int>(kMostColours)) != LIQ_OK) {
        Refuse(failure);
    }
    std::unique_ptr<liq_image, LiqDeleter> input(
        liq_image_create_rgba(attr.get(), opaque.data(), width, height, 0));
    if (!input) Refuse(failure);
    liq_result* made = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &made) != LIQ_OK || !made) Refuse(failure);
    std::unique_ptr<liq_result, LiqDeleter> result(made);
    // No dithering: each pixel takes its nearest colour alone, so the pattern's
    // edges still meet where it repeats.
    liq_set_dithering_level(result.get(), 0);
    if (liq_write_remapped_image(result.get(), input.get(), image.indices.data(),
                                 image.indices.size()) != LIQ_OK) {
        Refuse(failure);
    }
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count && i < kMostColours; ++i) {
        const liq_color& c = palette->entries[i];
        image.palette[i] = PaletteEntry{c.b, c.g, c.r, 0};
    }
    return image;
}

}  // namespace molvex::cli
