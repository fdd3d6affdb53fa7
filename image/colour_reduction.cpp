#include "image/colour_reduction.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "image/image_error.h"

namespace molvex::image {

namespace {

constexpr size_t kMostColours = 256;
// A stripe of about a million pixels: 4 MB as libimagequant's RGBA, few enough
// stripes that each call's set-up vanishes beside its pixels.
constexpr int64_t kStripePixels = int64_t{1} << 20;

uint32_t Packed(Rgb8 colour) {
    return (uint32_t{colour.r} << 16) | (uint32_t{colour.g} << 8) | colour.b;
}

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
    void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
template <typename T>
using LiqPointer = std::unique_ptr<T, LiqDeleter>;

}  // namespace

// The own colours of a picture of at most 256, or libimagequant's palette with the
// RGBA stripe it reads rows from.
struct ColourReduction::Quantizer {
    std::unordered_map<uint32_t, uint8_t> ownIndex;
    LiqPointer<liq_attr> attr;
    LiqPointer<liq_result> result;
    std::vector<uint8_t> rgba;
    std::vector<void*> rgbaRows;
    std::vector<uint8_t*> indexRows;

    // A liq_image of rows first .. first + count - 1, opaque: a bitmap keeps no
    // transparency, and the palette should not spend entries on it.
    LiqPointer<liq_image> Stripe(ImageView<Rgb8> picture, int32_t first, int32_t count) {
        const auto width = static_cast<size_t>(picture.width);
        rgba.resize(4 * width * static_cast<size_t>(count));
        rgbaRows.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            const Rgb8* row = picture.Row(first + k);
            uint8_t* out = rgba.data() + 4 * width * static_cast<size_t>(k);
            for (size_t x = 0; x < width; ++x) {
                out[4 * x] = row[x].r;
                out[4 * x + 1] = row[x].g;
                out[4 * x + 2] = row[x].b;
                out[4 * x + 3] = 0xFF;
            }
            rgbaRows[static_cast<size_t>(k)] = out;
        }
        return LiqPointer<liq_image>(
            liq_image_create_rgba_rows(attr.get(), rgbaRows.data(), picture.width, count, 0));
    }
};

ColourReduction::ColourReduction(ImageView<Rgb8> picture, std::string name)
    : picture_(picture), name_(std::move(name)), quantizer_(std::make_unique<Quantizer>()) {
    stripeRows_ = static_cast<int32_t>(std::clamp<int64_t>(
        kStripePixels / std::max(picture.width, 1), 1, std::max(picture.height, 1)));

    // A picture of at most 256 colours keeps them exactly.
    Quantizer& q = *quantizer_;
    bool own = true;
    for (int32_t y = 0; y < picture.height && own; ++y) {
        const Rgb8* row = picture.Row(y);
        for (int32_t x = 0; x < picture.width; ++x) {
            if (q.ownIndex.contains(Packed(row[x]))) continue;
            if (q.ownIndex.size() == kMostColours) {
                own = false;
                break;
            }
            const auto index = static_cast<uint8_t>(q.ownIndex.size());
            q.ownIndex.emplace(Packed(row[x]), index);
            palette_.colours[index] = row[x];
            palette_.count = static_cast<int>(q.ownIndex.size());
        }
    }
    if (own) return;
    q.ownIndex.clear();
    palette_ = Palette{};

    const std::string failure = "cannot reduce its colours to 256";
    q.attr.reset(liq_attr_create());
    if (!q.attr || liq_set_max_colors(q.attr.get(), static_cast<int>(kMostColours)) != LIQ_OK) {
        FailImage(name_, failure);
    }
    const LiqPointer<liq_histogram> histogram(liq_histogram_create(q.attr.get()));
    if (!histogram) FailImage(name_, failure);
    for (int32_t first = 0; first < picture.height; first += stripeRows_) {
        const LiqPointer<liq_image> stripe =
            q.Stripe(picture, first, std::min(stripeRows_, picture.height - first));
        if (!stripe ||
            liq_histogram_add_image(histogram.get(), q.attr.get(), stripe.get()) != LIQ_OK) {
            FailImage(name_, failure);
        }
    }
    liq_result* made = nullptr;
    if (liq_histogram_quantize(histogram.get(), q.attr.get(), &made) != LIQ_OK || !made) {
        FailImage(name_, failure);
    }
    q.result.reset(made);
    liq_set_dithering_level(q.result.get(), 0);
    const liq_palette* chosen = liq_get_palette(q.result.get());
    palette_.count = static_cast<int>(std::min<size_t>(chosen->count, kMostColours));
    for (int i = 0; i < palette_.count; ++i) {
        const liq_color& c = chosen->entries[i];
        palette_.colours[static_cast<size_t>(i)] = Rgb8{c.r, c.g, c.b};
    }
}

ColourReduction::~ColourReduction() = default;

void ColourReduction::MapStripe(int32_t first) {
    const int32_t count = std::min(stripeRows_, picture_.height - first);
    const auto width = static_cast<size_t>(picture_.width);
    stripe_.resize(width * static_cast<size_t>(count));
    Quantizer& q = *quantizer_;
    if (!q.result) {
        for (int32_t k = 0; k < count; ++k) {
            const Rgb8* row = picture_.Row(first + k);
            uint8_t* out = stripe_.data() + width * static_cast<size_t>(k);
            for (size_t x = 0; x < width; ++x) out[x] = q.ownIndex.at(Packed(row[x]));
        }
    } else {
        const LiqPointer<liq_image> stripe = q.Stripe(picture_, first, count);
        q.indexRows.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            q.indexRows[static_cast<size_t>(k)] = stripe_.data() + width * static_cast<size_t>(k);
        }
        if (!stripe || liq_write_remapped_image_rows(q.result.get(), stripe.get(),
                                                     q.indexRows.data()) != LIQ_OK) {
            FailImage(name_, "cannot reduce its colours to 256");
        }
    }
    stripeFirst_ = first;
}

void ColourReduction::MapRow(int32_t y, uint8_t* indices) {
    const int32_t first = y / stripeRows_ * stripeRows_;
    if (first != stripeFirst_) MapStripe(first);
    const auto width = static_cast<size_t>(picture_.width);
    std::memcpy(indices, stripe_.data() + width * static_cast<size_t>(y - first), width);
}

IndexedImage ReduceColours(ImageView<Rgb8> picture, const std::string& name) {
    IndexedImage image;
    image.indices = Image<uint8_t>(picture.width, picture.height, Unfilled{});
    ColourReduction reduction(picture, name);
    image.palette = reduction.Colours();
    for (int32_t y = 0; y < picture.height; ++y) reduction.MapRow(y, image.indices.Row(y));
    return image;
}

}  // namespace molvex::image
