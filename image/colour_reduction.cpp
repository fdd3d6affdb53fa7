#include "image/colour_reduction.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <stdexcept>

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

const char* const kFailure = "cannot reduce its colours to 256";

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

// Up to 256 packed colours and their indices, in a table of open addressing twice as
// large: a lookup is a multiplication and a probe or two, where std::unordered_map's
// took some 30 ns, 1.5 ms of every hide with a 128 x 128 pattern.
class ColourIndex {
  public:
    // The colour's index, or -1.
    int Find(uint32_t packed) const {
        for (size_t slot = Home(packed);; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == packed) return values_[slot];
            if (keys_[slot] == kEmpty) return -1;
        }
    }
    // A colour not yet held, while fewer than 256 are.
    void Add(uint32_t packed, uint8_t index) {
        size_t slot = Home(packed);
        while (keys_[slot] != kEmpty) slot = (slot + 1) % kSlots;
        keys_[slot] = packed;
        values_[slot] = index;
        ++size_;
    }
    size_t Size() const { return size_; }

  private:
    static constexpr size_t kSlots = 2 * kMostColours;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // no packed colour: those are 24-bit
    static size_t Home(uint32_t packed) { return (packed * 2654435761u) >> 23; }
    static_assert(kSlots == size_t{1} << 9);

    std::array<uint32_t, kSlots> keys_ = Empty();
    std::array<uint8_t, kSlots> values_{};
    size_t size_ = 0;

    static std::array<uint32_t, kSlots> Empty() {
        std::array<uint32_t, kSlots> keys;
        keys.fill(kEmpty);
        return keys;
    }
};

// A picture's own colours, numbered as they first appear from the top row down,
// while there are no more than 256.
struct OwnColours {
    ColourIndex index;
    Palette palette;
    bool tooMany = false;

    void Add(const Rgb8* row, int32_t width) {
        for (int32_t x = 0; x < width && !tooMany; ++x) {
            if (index.Find(Packed(row[x])) >= 0) continue;
            if (index.Size() == kMostColours) {
                tooMany = true;
                break;
            }
            const auto next = static_cast<uint8_t>(index.Size());
            index.Add(Packed(row[x]), next);
            palette.colours[next] = row[x];
            palette.count = static_cast<int>(index.Size());
        }
    }
    // The index of a colour of the picture's own.
    uint8_t IndexOf(Rgb8 colour) const {
        const int found = index.Find(Packed(colour));
        if (found < 0) throw std::logic_error("a colour the picture was not seen to hold");
        return static_cast<uint8_t>(found);
    }
};

// Opaque, since a bitmap keeps no transparency and the palette should not spend
// entries on it.
void FillLiqRow(liq_color out[], const Rgb8* colours, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = liq_color{colours[x].r, colours[x].g, colours[x].b, 0xFF};
}

// Rows of a held picture as libimagequant reads them, from first down.
struct RowsFrom {
    ImageView<Rgb8> picture;
    int32_t first = 0;
};

// libimagequant may ask for rows from several threads at once; each call only reads.
void FillRow(liq_color out[], int row, int width, void* rows) {
    const auto* from = static_cast<const RowsFrom*>(rows);
    FillLiqRow(out, from->picture.Row(from->first + row), width);
}

}  // namespace

// The own colours of a picture of at most 256, or libimagequant's palette.
struct ColourReduction::Quantizer {
    OwnColours own;
    LiqPointer<liq_attr> attr;
    LiqPointer<liq_result> result;
    std::vector<uint8_t*> indexRows;

    // One image over the whole picture, read through a row callback: libimagequant
    // then sizes its histogram for the picture and coarsens it as it fills, reading
    // rows into a buffer of its own. Built from separate stripes instead, it sizes
    // the histogram for the first and lets the rest grow it without bound: on 16384 x
    // 16384 pixels that took 2.3 times as long.
    void Quantize(const std::string& name, int32_t width, int32_t height,
                  liq_image_get_rgba_row_callback* fill, void* rows) {
        attr.reset(liq_attr_create());
        if (!attr || liq_set_max_colors(attr.get(), static_cast<int>(kMostColours)) != LIQ_OK) {
            FailImage(name, kFailure);
        }
        const LiqPointer<liq_image> input(
            liq_image_create_custom(attr.get(), fill, rows, width, height, 0));
        HoldOpenMpTeamsToStartableThreads();
        liq_result* made = nullptr;
        if (!input || liq_image_quantize(input.get(), attr.get(), &made) != LIQ_OK || !made) {
            FailImage(name, kFailure);
        }
        result.reset(made);
    }

    Palette Chosen() {
        liq_set_dithering_level(result.get(), 0);
        const liq_palette* chosen = liq_get_palette(result.get());
        Palette palette;
        palette.count = static_cast<int>(std::min<size_t>(chosen->count, kMostColours));
        for (int i = 0; i < palette.count; ++i) {
            const liq_color& c = chosen->entries[i];
            palette.colours[static_cast<size_t>(i)] = Rgb8{c.r, c.g, c.b};
        }
        return palette;
    }
};

// The rows of a picture made on demand as libimagequant reads them for its
// histogram: in order, from one thread, beginning again at the top when the colours
// overflow its table. They are made a stripe at a time, and the own colours are
// counted the first time each row goes by. Nothing may be thrown through
// libimagequant: what making the rows throws is kept and black rows are handed on
// instead, to be thrown once libimagequant is done.
struct ColourReduction::StreamedRows {
    ColourReduction& reduction;
    int32_t ownRows = 0;
    std::exception_ptr failure;

    const Rgb8* Row(int32_t y) {
        ColourReduction& r = reduction;
        const int32_t first = std::min(y / r.stripeRows_, r.stripes_ - 1) * r.stripeRows_;
        if (first != r.coloursFirst_) r.MakeStripe(first);
        const Rgb8* row = r.stripeColours_.Row(y - first);
        if (y == ownRows) {
            r.quantizer_->own.Add(row, r.width_);
            ++ownRows;
        }
        return row;
    }

    static void Fill(liq_color out[], int row, int width, void* streamed) {
        auto* from = static_cast<StreamedRows*>(streamed);
        if (!from->failure) {
            try {
                FillLiqRow(out, from->Row(row), width);
                return;
            } catch (...) {
                from->failure = std::current_exception();
            }
        }
        std::fill_n(out, width, liq_color{0, 0, 0, 0xFF});
    }
};

void ColourReduction::SetStripes(int32_t width, int32_t height, int64_t stripePixels) {
    width_ = width;
    height_ = height;
    // Stripes of equal height, the last taking the rows left over, so that none is
    // below the size.
    const int64_t pixels = int64_t{width} * height;
    stripes_ = static_cast<int32_t>(
        std::clamp<int64_t>(pixels / std::max<int64_t>(stripePixels, 1), 1, std::max(height, 1)));
    stripeRows_ = std::max(1, height / stripes_);
}

int32_t ColourReduction::StripeHeight(int32_t first) const {
    return first / stripeRows_ == stripes_ - 1 ? height_ - first : stripeRows_;
}

ColourReduction::ColourReduction(ImageView<Rgb8> picture, std::string name, int64_t stripePixels)
    : picture_(picture), name_(std::move(name)), quantizer_(std::make_unique<Quantizer>()) {
    SetStripes(picture.width, picture.height, stripePixels);
    ChooseHeldPalette();
}

ColourReduction::ColourReduction(ColourRows& rows, std::string name, int64_t stripePixels)
    : made_(&rows), name_(std::move(name)), quantizer_(std::make_unique<Quantizer>()) {
    SetStripes(rows.Width(), rows.Height(), stripePixels);
    if (stripes_ == 1) {
        MakeStripe(0);
        picture_ = stripeColours_;
        made_ = nullptr;
        ChooseHeldPalette();
        return;
    }
    Quantizer& q = *quantizer_;
    StreamedRows streamed{*this, 0, nullptr};
    q.Quantize(name_, width_, height_, StreamedRows::Fill, &streamed);
    if (streamed.failure) std::rethrow_exception(streamed.failure);
    if (q.own.tooMany) {
        palette_ = q.Chosen();
    } else {
        palette_ = q.own.palette;
        q.result.reset();
    }
}

ColourReduction::~ColourReduction() = default;

void ColourReduction::ChooseHeldPalette() {
    Quantizer& q = *quantizer_;
    for (int32_t y = 0; y < height_ && !q.own.tooMany; ++y) q.own.Add(picture_.Row(y), width_);
    if (!q.own.tooMany) {
        palette_ = q.own.palette;
        return;
    }
    q.own = OwnColours{};
    RowsFrom whole{picture_, 0};
    q.Quantize(name_, width_, height_, FillRow, &whole);
    palette_ = q.Chosen();
}

// The rows are made from the top down: going back begins again there, and going on
// makes every stripe on the way.
void ColourReduction::MakeStripe(int32_t first) {
    if (first < madeRows_) madeRows_ = 0;
    for (;;) {
        const int32_t next = madeRows_;
        const int32_t count = StripeHeight(next);
        stripeColours_ = {made_->Make(next, count), width_, count, width_};
        madeRows_ = next + count;
        coloursFirst_ = next;
        if (next >= first) return;
    }
}

void ColourReduction::MapStripe(int32_t first) {
    const int32_t count = StripeHeight(first);
    ImageView<Rgb8> colours = picture_;
    int32_t from = first;
    if (made_) {
        if (coloursFirst_ != first) MakeStripe(first);
        colours = stripeColours_;
        from = 0;
    }
    const auto width = static_cast<size_t>(width_);
    stripe_.resize(width * static_cast<size_t>(count));
    Quantizer& q = *quantizer_;
    if (!q.result) {
        for (int32_t k = 0; k < count; ++k) {
            const Rgb8* row = colours.Row(from + k);
            uint8_t* out = stripe_.data() + width * static_cast<size_t>(k);
            for (size_t x = 0; x < width; ++x) out[x] = q.own.IndexOf(row[x]);
        }
    } else {
        RowsFrom rows{colours, from};
        const LiqPointer<liq_image> stripe(
            liq_image_create_custom(q.attr.get(), FillRow, &rows, width_, count, 0));
        q.indexRows.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            q.indexRows[static_cast<size_t>(k)] = stripe_.data() + width * static_cast<size_t>(k);
        }
        if (!stripe || liq_write_remapped_image_rows(q.result.get(), stripe.get(),
                                                     q.indexRows.data()) != LIQ_OK) {
            FailImage(name_, kFailure);
        }
    }
    stripeFirst_ = first;
}

void ColourReduction::MapRow(int32_t y, uint8_t* indices) {
    const int32_t first = std::min(y / stripeRows_, stripes_ - 1) * stripeRows_;
    if (first != stripeFirst_) MapStripe(first);
    const auto width = static_cast<size_t>(width_);
    std::memcpy(indices, stripe_.data() + width * static_cast<size_t>(y - first), width);
}

bool HoldsAtMost256Colours(ImageView<Rgb8> picture) {
    OwnColours own;
    for (int32_t y = 0; y < picture.height && !own.tooMany; ++y)
        own.Add(picture.Row(y), picture.width);
    return !own.tooMany;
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
