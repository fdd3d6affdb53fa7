// An oversampled stereogram reduced to a palette as its rows are handed on: made
// twice from a depth map read again, it gets the palette and indices that the whole
// picture reduced at once gets (image::ColourReduction over the held picture), on
// any number of threads, in any number of stripes; a depth map that cannot be read
// again (as from a stream) gets the same, made whole.

#include "stereo/reduced_stereogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/colour_reduction.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"
#include "stereo/random_dots.h"

namespace molvex::stereo {
namespace {

constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 200;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// A dome in front of a far wall.
image::Image<float> Dome() {
    image::Image<float> depth(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = (x - 150) / 90.0, dy = (y - 100) / 70.0;
            depth.At(x, y) = static_cast<float>(std::max(0.0, 1 - dx * dx - dy * dy));
        }
    }
    return depth;
}

// The dome's rows, counting how often they are begun again, or refusing to be as
// rows from a pipe would; and failing, as a file cut short does, at a row of a
// reading when told to (-1: never).
class DomeRows final : public DepthRows {
  public:
    DomeRows(const image::Image<float>& depth, bool rewindable, int failingReading = -1,
             int32_t failingRow = 0)
        : rows_(depth),
          rewindable_(rewindable),
          failingReading_(failingReading),
          failingRow_(failingRow) {}
    int32_t Width() const override { return rows_.Width(); }
    int32_t Height() const override { return rows_.Height(); }
    void Read(float* z) override {
        if (rewinds == failingReading_ && next_ == failingRow_) {
            throw std::runtime_error("cut short at row " + std::to_string(next_));
        }
        rows_.Read(z);
        ++next_;
    }
    bool Rewindable() const override { return rewindable_; }
    void Rewind() override {
        if (!rewindable_) DepthRows::Rewind();
        rows_.Rewind();
        next_ = 0;
        ++rewinds;
    }
    int rewinds = 0;

  private:
    DepthImageRows rows_;
    bool rewindable_;
    int failingReading_;
    int32_t failingRow_;
    int32_t next_ = 0;
};

struct Reduced {
    image::Palette palette;
    std::vector<uint8_t> indices;
};

SynthesisSettings Settings(int oversample, int threads) {
    SynthesisSettings settings;
    settings.model = {.farSeparation = 60, .depthOfField = 1.0 / 3};
    settings.oversample = oversample;
    settings.threads = threads;
    return settings;
}

// The whole picture made, then reduced.
Reduced Held(const image::Image<float>& depth, const image::IndexedImage& pattern, int oversample,
             int64_t stripePixels) {
    DepthImageRows rows(depth);
    const Stereogram made = SynthesizeConstrained(rows, pattern, Settings(oversample, 1));
    image::ColourReduction reduction(made.colour.View(), "held", stripePixels);
    Reduced reduced{reduction.Colours(), std::vector<uint8_t>(kPixels)};
    for (int32_t y = 0; y < kHeight; ++y) reduction.MapRow(y, &reduced.indices[y * kWidth]);
    return reduced;
}

TEST(ReducedStereogram, GetsThePaletteAndIndicesOfTheWholePictureReducedAtOnce) {
    const image::Image<float> depth = Dome();
    struct Case {
        std::string name;
        image::IndexedImage pattern;
        int oversample;
    };
    // Sixteen colours averaged four at a time are thousands: libimagequant's palette.
    // Black and white averaged two at a time are three: the picture's own.
    const std::vector<Case> cases = {
        {"16 colours of dots", RandomDots(16, kWidth, 64, 7), 4},
        {"black and white dots", RandomDots(2, kWidth, 64, 7), 2},
    };
    for (const Case& c : cases) {
        for (const int stripes : {1, 2, 3, 4}) {
            const int64_t stripePixels = kPixels / stripes;
            const Reduced held = Held(depth, c.pattern, c.oversample, stripePixels);
            ASSERT_EQ(held.palette.count > 3, c.oversample == 4) << c.name;
            for (const bool rewindable : {true, false}) {
                for (const int threads : {1, 2, 5}) {
                    SCOPED_TRACE(c.name + ", " + std::to_string(stripes) + " stripes, " +
                                 (rewindable ? "read again" : "read once") + ", " +
                                 std::to_string(threads) + " threads");
                    DomeRows rows(depth, rewindable);
                    ReducedStereogram reduced(rows, c.pattern, Settings(c.oversample, threads),
                                              "made", stripePixels);
                    std::vector<uint8_t> indices(kPixels);
                    for (int32_t y = 0; y < kHeight; ++y) reduced.MapRow(y, &indices[y * kWidth]);
                    EXPECT_EQ(reduced.Colours(), held.palette);
                    EXPECT_EQ(indices, held.indices);
                    // Made twice only from three stripes on. (libimagequant reads a
                    // picture as small as this once more for its contrast maps.)
                    const bool twice = rewindable && stripes >= 3;
                    EXPECT_EQ(rows.rewinds > 0, twice);
                    EXPECT_EQ(ReducedStereogram::Readings(rows, stripePixels), twice ? 2 : 1);
                    EXPECT_EQ(reduced.Stats().pixels, kPixels);
                }
            }
        }
    }
}

// A map that fails while the palette is found (the rows read inside libimagequant)
// or while the indices are made fails the reduction with its own error, on one
// thread or with bands made ahead on others.
TEST(ReducedStereogram, AMapThatFailsPartWayFailsWithItsError) {
    const image::Image<float> depth = Dome();
    const image::IndexedImage dots = RandomDots(16, kWidth, 64, 7);
    // The last reading makes the indices; those before it find the palette.
    DomeRows clean(depth, true);
    {
        ReducedStereogram reduced(clean, dots, Settings(4, 1), "made", kPixels / 3);
        std::vector<uint8_t> indices(kWidth);
        for (int32_t y = 0; y < kHeight; ++y) reduced.MapRow(y, indices.data());
    }
    const int last = clean.rewinds;
    ASSERT_GE(last, 1);
    struct Case {
        int reading;
        int32_t row;
    };
    for (const Case c : {Case{0, 0}, Case{0, 150}, Case{last, 0}, Case{last, 199}}) {
        for (const int threads : {1, 4}) {
            SCOPED_TRACE("reading " + std::to_string(c.reading) + ", row " + std::to_string(c.row) +
                         ", " + std::to_string(threads) + " threads");
            DomeRows rows(depth, true, c.reading, c.row);
            const std::string wanted = "cut short at row " + std::to_string(c.row);
            try {
                ReducedStereogram reduced(rows, dots, Settings(4, threads), "made", kPixels / 3);
                std::vector<uint8_t> indices(kWidth);
                for (int32_t y = 0; y < kHeight; ++y) reduced.MapRow(y, indices.data());
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), wanted);
            }
        }
    }
}

}  // namespace
}  // namespace molvex::stereo
