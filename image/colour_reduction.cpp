#include "image/colour_reduction.h"

#include <libimagequant.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "image/image_error.h"
#include "image/openmp_teams.h"

namespace molvex::image {

namespace {

constexpr size_t kMostColours = 256;

uint32_t Packed(Rgb8 colour) {
    return (uint32_t{colour.r} << 16) | (uint32_t{colour.g} << 8) | colour.b;
}

// A picture of at most 256 colours keeps them exactly, numbered in the order they
// first appear from the top row down; false when it has more.
bool IndexOwnColours(ImageView<Rgb8> picture, IndexedImage& image) {
    std::unordered_map<uint32_t, uint8_t> indexOf;
    for (int32_t y = 0; y < picture.height; ++y) {
        const Rgb8* row = picture.Row(y);
        uint8_t* indices = image.indices.Row(y);
        for (int32_t x = 0; x < picture.width; ++x) {
            auto found = indexOf.find(Packed(row[x]));
            if (found == indexOf.end()) {
                if (indexOf.size() == kMostColours) return false;
                const auto index = static_cast<uint8_t>(indexOf.size());
                found = indexOf.emplace(Packed(row[x]), index).first;
                image.palette.colours[index] = row[x];
                image.palette.count = static_cast<int>(indexOf.size());
            }
            indices[x] = found->second;
        }
    }
    return true;
}

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

}  // namespace

IndexedImage ReduceColours(ImageView<Rgb8> picture, const std::string& name) {
    IndexedImage image;
    image.indices = Image<uint8_t>(picture.width, picture.height);
    if (IndexOwnColours(picture, image)) return image;
    image.palette = Palette{};

    // Opaque: a bitmap keeps no transparency, and the palette should not spend
    // entries on it.
    std::vector<uint8_t> rgba;
    rgba.reserve(4 * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (int32_t y = 0; y < picture.height; ++y) {
        const Rgb8* row = picture.Row(y);
        for (int32_t x = 0; x < picture.width; ++x)
            rgba.insert(rgba.end(), {row[x].r, row[x].g, row[x].b, 0xFF});
    }

    const std::string failure = "cannot reduce its colours to 256";
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), static_cast<int>(kMostColours)) != LIQ_OK) {
        FailImage(name, failure);
    }
    std::unique_ptr<liq_image, LiqDeleter> input(
        liq_image_create_rgba(attr.get(), rgba.data(), picture.width, picture.height, 0));
    if (!input) FailImage(name, failure);
    HoldOpenMpTeamsToStartableThreads();
    liq_result* made = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &made) != LIQ_OK || !made) {
        FailImage(name, failure);
    }
    std::unique_ptr<liq_result, LiqDeleter> result(made);
    // No dithering: each pixel takes its nearest colour alone, so the pattern's
    // edges still meet where it repeats.
    liq_set_dithering_level(result.get(), 0);
    auto& indices = image.indices.Pixels();
    if (liq_write_remapped_image(result.get(), input.get(), indices.data(), indices.size()) !=
        LIQ_OK) {
        FailImage(name, failure);
    }
    const liq_palette* palette = liq_get_palette(result.get());
    image.palette.count = static_cast<int>(std::min<size_t>(palette->count, kMostColours));
    for (int i = 0; i < image.palette.count; ++i) {
        const liq_color& c = palette->entries[i];
        image.palette.colours[static_cast<size_t>(i)] = Rgb8{c.r, c.g, c.b};
    }
    return image;
}

}  // namespace molvex::image
