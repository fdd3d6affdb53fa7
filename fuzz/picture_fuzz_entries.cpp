// The toolkit's fuzz entries: the picture reader over PNG, JPEG, WebP, netpbm and
// bitmap bytes, through colour rows and grey rows, and the colour reduction of
// small colour pictures.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include "fuzz/fuzz_entries.h"
#include "image/colour_reduction.h"
#include "image/depth_row_reader.h"
#include "image/image_error.h"
#include "image/picture_reader.h"

namespace molvex::fuzz {

namespace {

// A broken promise: the fuzzer (or the replay test) reports it as a crash.
void Holds(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// Large enough for every layout and the suite's pictures, small enough that a
// header's claim cannot make a whole-picture buffer (run-length, WebP) outgrow the
// fuzzer's memory; a tall interlaced PNG is gathered in several bands, so that
// reading it again from its start is fuzzed too.
constexpr image::ReadLimits kFuzzLimits{2048, 2048, size_t{1} << 20};

constexpr int32_t kMostReductionSide = 64;

}  // namespace

void RunPictureReader(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    try {
        image::PictureReader reader(bytes, "fuzz", kFuzzLimits);
        const image::PictureInfo info = reader.Info();
        Holds(info.width >= 1 && info.width <= kFuzzLimits.maxWidth && info.height >= 1 &&
                  info.height <= kFuzzLimits.maxHeight,
              "a picture opened is within the limits");
        Holds(info.bitsPerSample >= 1 && info.bitsPerSample <= 16, "bits per sample are 1 to 16");
        Holds(info.palette.count >= 0 && info.palette.count <= 256,
              "a palette has 0 to 256 colours");
        const auto width = static_cast<size_t>(info.width);
        image::DepthRowReader rows(reader);
        const std::vector<uint16_t>& rgb = rows.Samples();
        const std::vector<uint8_t>& indices = rows.Indices();
        std::vector<uint8_t> depths(width);
        // A grey picture is read a second time through its grey rows, the constrained
        // method's way, which must give each row's red samples or fail where it does.
        const bool grey = info.kind == image::SampleKind::kGrey;
        std::unique_ptr<image::PictureReader> greyReader;
        if (grey) greyReader = std::make_unique<image::PictureReader>(bytes, "fuzz", kFuzzLimits);
        std::vector<uint16_t> greyRow(grey ? width : 0);
        for (int32_t y = 0; y < info.height; ++y) {
            bool rowRead = false;
            try {
                rows.Read(depths.data());
                rowRead = true;
            } catch (const image::ImageError&) {
            }
            if (grey) {
                bool greyRead = false;
                try {
                    greyReader->ReadGreyRow(greyRow.data());
                    greyRead = true;
                } catch (const image::ImageError&) {
                }
                Holds(greyRead == rowRead, "grey rows fail where colour rows fail");
                for (size_t x = 0; rowRead && x < width; ++x) {
                    Holds(greyRow[x] == rgb[3 * x] && rgb[3 * x] == rgb[3 * x + 1] &&
                              rgb[3 * x] == rgb[3 * x + 2],
                          "a grey row holds the samples of the colour row");
                }
            }
            if (!rowRead) return;
            if (info.kind != image::SampleKind::kIndexed) continue;
            for (size_t x = 0; x < width; ++x) {
                Holds(indices[x] < (1u << info.bitsPerSample), "an index fits its bits");
                const image::Rgb8 colour = info.palette.colours[indices[x]];
                Holds(rgb[3 * x] == colour.r * 257 && rgb[3 * x + 1] == colour.g * 257 &&
                          rgb[3 * x + 2] == colour.b * 257,
                      "an indexed pixel has its palette entry's colour");
            }
        }
    } catch (const image::ImageError&) {
        // A refusal is an expected outcome.
    }
}

// A held picture's rows handed out as if made on demand, in the order the reader
// must keep to: on from the last row made, or from the top again.
class MadeRows final : public image::ColourRows {
  public:
    explicit MadeRows(const image::RgbImage& picture) : picture_(picture) {}
    int32_t Width() const override { return picture_.Width(); }
    int32_t Height() const override { return picture_.Height(); }
    const image::Rgb8* Make(int32_t first, int32_t count) override {
        Holds(first == 0 || first == next_, "rows are made in order or from the top");
        Holds(count >= 0 && first + count <= Height(), "rows are made within the picture");
        next_ = first + count;
        return picture_.Row(first);
    }

  private:
    const image::RgbImage& picture_;
    int32_t next_ = 0;
};

// The first two bytes choose the size (1 to 64 each way); the rest, repeated, are
// the pixels' red, green and blue.
void RunColourReduction(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const int32_t width = 1 + data[0] % kMostReductionSide;
    const int32_t height = 1 + data[1] % kMostReductionSide;
    const uint8_t* colours = data + 2;
    const size_t count = size - 2;
    image::RgbImage picture(width, height);
    size_t at = 0;
    for (image::Rgb8& pixel : picture.Pixels()) {
        pixel =
            image::Rgb8{colours[at % count], colours[(at + 1) % count], colours[(at + 2) % count]};
        at += 3;
    }
    std::unordered_set<uint32_t> distinct;
    for (const image::Rgb8& pixel : picture.Pixels()) {
        distinct.insert((uint32_t{pixel.r} << 16) | (uint32_t{pixel.g} << 8) | pixel.b);
    }

    const image::IndexedImage reduced = image::ReduceColours(picture.View(), "fuzz");
    Holds(reduced.indices.Width() == width && reduced.indices.Height() == height,
          "the indices are the picture's size");
    Holds(reduced.palette.count >= 1 && reduced.palette.count <= 256,
          "the palette has 1 to 256 colours");
    for (int i = reduced.palette.count; i < 256; ++i) {
        Holds(reduced.palette.colours[static_cast<size_t>(i)] == image::Rgb8{},
              "entries past the palette are black");
    }
    const bool exact = distinct.size() <= 256;
    if (exact) {
        Holds(static_cast<size_t>(reduced.palette.count) == distinct.size(),
              "a picture of few colours keeps each once");
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t index = reduced.indices.At(x, y);
            Holds(index < reduced.palette.count, "every index is in the palette");
            if (exact) {
                Holds(reduced.palette.colours[index] == picture.At(x, y),
                      "a picture of few colours keeps them exactly");
            }
        }
    }

    // In three stripes, made on demand, it is reduced as when held.
    const int64_t stripe = std::max<int64_t>(1, int64_t{width} * height / 3);
    image::ColourReduction held(picture.View(), "held", stripe);
    MadeRows rows(picture);
    image::ColourReduction made(rows, "made", stripe);
    Holds(made.Colours() == held.Colours(), "rows made on demand get the held palette");
    std::vector<uint8_t> a(static_cast<size_t>(width)), b(a.size());
    for (int32_t y = 0; y < height; ++y) {
        held.MapRow(y, a.data());
        made.MapRow(y, b.data());
        Holds(a == b, "rows made on demand get the held indices");
    }
}

}  // namespace molvex::fuzz
