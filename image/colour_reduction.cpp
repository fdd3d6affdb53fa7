#include "image/colour_reduction.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "image/image_error.h"
#include "image/openmp_teams.h"

namespace molvex::image {

namespace {

constexpr size_t kMostColours = 256;
// Rows are mapped in stripes of at least this many pixels, or the whole picture when
// it is smaller. libimagequant works out contrast maps, which only dithering uses,
// for any image up to 2^26 / 3 pixels: on stripes of a million pixels they made the
// mapping of 8192 x 8192 pixels take 8.2 s instead of 1.5 s.
static_assert(ColourReduction::kStripePixels == (int64_t{1} << 26) / 3 + 1);

uint32_t Packed(Rgb8 colour) {
    return (uint32_t{colour.r} << 16) | (uint32_t{colour.g} << 8) | colour.b;
}

struct LiqDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T>
using LiqPointer = std::unique_ptr<T, LiqDeleter>;

}  // namespace

// Rows of the picture as libimagequant reads them, from first down: opaque, since a
// bitmap keeps no transparency and the palette should not spend entries on it.
struct RowsFrom {
    ImageView<Rgb8> picture;
    int32_t first = 0;
};

// libimagequant may ask for rows from several threads at once; each call only reads.
void FillRow(liq_color out[], int row, int width, void* rows) {
    const auto* from = static_cast<const RowsFrom*>(rows);
    const Rgb8* colours = from->picture.Row(from->first + row);
    for (int x = 0; x < width; ++x)
        out[x] = liq_color{colours[x].r, colours[x].g, colours[x].b, 0xFF};
}

// The own colours of a picture of at most 256, or libimagequant's palette.
struct ColourReduction::Quantizer {
    std::unordered_map<uint32_t, uint8_t> ownIndex;
    LiqPointer<liq_attr> attr;
    LiqPointer<liq_result> result;
    std::vector<uint8_t*> indexRows;
};

ColourReduction::ColourReduction(ImageView<Rgb8> picture, std::string name, int64_t stripePixels)
    : picture_(picture), name_(std::move(name)), quantizer_(std::make_unique<Quantizer>()) {
    // Stripes of equal height, the last taking the rows left over, so that none is
    // below the size.
    const int64_t pixels = int64_t{picture.width} * picture.height;
    stripes_ = static_cast<int32_t>(std::clamp<int64_t>(pixels / std::max<int64_t>(stripePixels, 1),
                                                        1, std::max(picture.height, 1)));
    stripeRows_ = std::max(1, picture.height / stripes_);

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
    // One image over the whole picture, read through a row callback: libimagequant
    // then sizes its histogram for the picture and coarsens it as it fills, reading
    // rows into a buffer of its own. Built from separate stripes instead, it sizes the
    // histogram for the first and lets the rest grow it without bound: on 16384 x
    // 16384 pixels that took 2.3 times as long.
    RowsFrom whole{picture, 0};
    const LiqPointer<liq_image> input(
        liq_image_create_custom(q.attr.get(), FillRow, &whole, picture.width, picture.height, 0));
    HoldOpenMpTeamsToStartableThreads();
    liq_result* made = nullptr;
    if (!input || liq_image_quantize(input.get(), q.attr.get(), &made) != LIQ_OK || !made) {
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
    const bool last = first / stripeRows_ == stripes_ - 1;
    const int32_t count = last ? picture_.height - first : stripeRows_;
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
        RowsFrom rows{picture_, first};
        const LiqPointer<liq_image> stripe(
            liq_image_create_custom(q.attr.get(), FillRow, &rows, picture_.width, count, 0));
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
    const int32_t first = std::min(y / stripeRows_, stripes_ - 1) * stripeRows_;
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
