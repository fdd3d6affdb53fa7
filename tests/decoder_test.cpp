// The decoder on stereograms built by hand, apart from the project's own synthesis.
// The depth decoded, after a straight-line fit from grey to depth, must match the depth
// map the picture was made from.

#include "stereo/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "stereo/depth_from_separation.h"
#include "tests/hand_made_stereograms.h"

namespace molvex {
namespace {

using image::Rgb8;
using image::RgbImage;

using test::DepthMap;
using test::HandMadeStereogram;
using test::RandomDot;
using test::SmoothNoise;
using test::Texture;

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 200;
constexpr double kFar = 80;
constexpr double kNear = 60;
constexpr int32_t kMargin = static_cast<int32_t>(kFar);

DepthMap Ramp() {
    return test::Ramp(kWidth, kHeight, kMargin);
}
DepthMap Sphere() {
    return test::Sphere(kWidth, kHeight);
}
DepthMap Steps() {
    return test::Steps(kWidth, kHeight, kMargin);
}

struct Case {
    std::string name;
    std::function<DepthMap()> depth;
    bool crossEyed;
    bool texture;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class DecodeHandMade : public testing::TestWithParam<Case> {};

TEST_P(DecodeHandMade, GivesTheDepthBack) {
    const Case& c = GetParam();
    const DepthMap depth = c.depth();
    // Crossed eyes see the nearest points where the partners lie furthest apart.
    const double far = c.crossEyed ? kNear : kFar;
    const double near = c.crossEyed ? kFar : kNear;
    const RgbImage picture =
        HandMadeStereogram(depth, far, near, c.texture ? test::Colouring(Texture) : RandomDot);

    stereo::DecodeOptions options;
    options.crossEyed = c.crossEyed;
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(picture, options);

    EXPECT_NEAR(decoded.farSeparation, far, 1.0);
    ASSERT_EQ(decoded.depth.Width(), kWidth);
    ASSERT_EQ(decoded.depth.Height(), kHeight);
    const test::Agreement agreement = test::CompareDepth(decoded.depth, depth, kMargin);
    EXPECT_GT(agreement.slope, 0) << "white must be nearest";
    EXPECT_GE(agreement.closeShare, 0.95);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(DepthMaps, DecodeHandMade,
                         testing::Values(Case{"RampDots", Ramp, false, false},
                                         Case{"SphereDots", Sphere, false, false},
                                         Case{"StepsDots", Steps, false, false},
                                         Case{"RampDotsCrossed", Ramp, true, false},
                                         Case{"SphereDotsCrossed", Sphere, true, false},
                                         Case{"StepsDotsCrossed", Steps, true, false},
                                         Case{"RampTexture", Ramp, false, true},
                                         Case{"SphereTexture", Sphere, false, true},
                                         Case{"StepsTexture", Steps, false, true},
                                         Case{"SphereTextureCrossed", Sphere, true, true}),
                         CaseName);

// A ramp made four times as wide and narrowed again holds separations in quarter
// pixels; matching to the whole pixel alone would be off by a quarter pixel on average.
TEST(DecodeSeparations, FindsFractionsOfAPixel) {
    constexpr int32_t kScale = 4;
    const DepthMap wideDepth = test::Ramp(kWidth * kScale, kHeight, kMargin * kScale);
    const RgbImage picture = test::Narrowed(
        HandMadeStereogram(wideDepth, kFar * kScale, kNear * kScale, RandomDot), kScale);
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(picture, {});
    double error = 0;
    int count = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = kFar; x < kWidth - kFar; ++x) {
            const float found = decoded.separation.At(x, y);
            if (std::isnan(found)) continue;
            // The middle of the narrow pixel x is at 4x + 1.5 in the wide picture.
            const double z = wideDepth.At(x * kScale + 1, y) + wideDepth.At(x * kScale + 2, y);
            error += std::abs(found - (kFar + z / 2 * (kNear - kFar)));
            ++count;
        }
    }
    ASSERT_GT(count, kHeight * (kWidth - 2 * kFar) * 8 / 10);
    EXPECT_LT(error / count, 0.12);
}

// A ramp of separations from far (80 px) to near (60 px) in eighths of a pixel: each
// grey level is 255 (80 - s) / 20 to the nearest whole level, e.g. 79.875 px gives 1.59,
// so 2; a gap of one pixel between two matches takes their mean. Crossed eyes turn the
// ramp over.
TEST(DecodeDepth, GreyLevelsAreRoundedToTheNearest) {
    constexpr int32_t kSteps = 161;
    image::Image<float> separation(kSteps + 2, 1);
    for (int32_t x = 0; x < kSteps; ++x) separation.At(x, 0) = static_cast<float>(80 - x / 8.0);
    separation.At(kSteps, 0) = NAN;
    separation.At(kSteps + 1, 0) = 79.5f;
    const image::GreyImage wall = stereo::DepthFromSeparation(separation, 80, 60, 1);
    const image::GreyImage crossed = stereo::DepthFromSeparation(separation, 60, 80, 1);
    for (int32_t x = 0; x < kSteps; ++x) {
        const double exact = 255.0 * (x / 8.0) / 20;
        EXPECT_EQ(wall.At(x, 0), static_cast<int>(std::floor(exact + 0.5))) << "x " << x;
        EXPECT_EQ(crossed.At(x, 0), static_cast<int>(std::floor(255 - exact + 0.5))) << "x " << x;
    }
    // Between 60 px (255) and 79.5 px (6.375, so 6): 130.6875, so 131.
    EXPECT_EQ(wall.At(kSteps, 0), 131);
}

// A pole 12 px wide in front of a wall that both eyes see around it: the pole's pixels
// repeat at the wall's separation too, and the nearer must win, every pixel of it.
TEST(DecodeSeparations, AThinPoleBeforeAWallSeenAroundItIsNearer) {
    const DepthMap wall(kWidth, kHeight, 0.0f);
    DepthMap pole(kWidth, kHeight, NAN);
    constexpr int32_t kPoleLeft = 194, kPoleWidth = 12;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = kPoleLeft; x < kPoleLeft + kPoleWidth; ++x) pole.At(x, y) = 1;
    }
    const RgbImage picture = HandMadeStereogram({wall, pole}, kFar, kNear, RandomDot);
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(picture, {});
    EXPECT_NEAR(decoded.farSeparation, kFar, 0.5);
    EXPECT_NEAR(decoded.nearSeparation, kNear, 0.5);
    int32_t poleNear = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        // Inside the pole by the window's half width.
        for (int32_t x = kPoleLeft + 2; x < kPoleLeft + kPoleWidth - 2; ++x) {
            if (decoded.depth.At(x, y) >= 250) ++poleNear;
        }
    }
    EXPECT_GE(poleNear, (kPoleWidth - 4) * kHeight * 95 / 100);
}

// ---- what the decoder refuses, and what the options change ----

std::string RefusalOf(const RgbImage& picture, const stereo::DecodeOptions& options = {}) {
    try {
        stereo::DecodeStereogram(picture, options);
    } catch (const stereo::DecodeError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(DecodeRefusals, PicturesWithoutAnAnswer) {
    EXPECT_EQ(RefusalOf(SmoothNoise(kWidth, kHeight, 3)),
              "no repeating pattern between 16 and 200 px");
    EXPECT_EQ(RefusalOf(SmoothNoise(640, 480, 4)), "no repeating pattern between 16 and 320 px");
    EXPECT_EQ(RefusalOf(RgbImage(kWidth, kHeight, Rgb8{90, 140, 200})),
              "no repeating pattern between 16 and 200 px");
    EXPECT_EQ(RefusalOf(RgbImage(31, 40)),
              "the picture is 31 px wide, narrower than twice the smallest separation (16 px)");
    stereo::DecodeOptions wide;
    wide.minSeparation = 250;
    EXPECT_EQ(RefusalOf(HandMadeStereogram(Sphere(), kFar, kNear, RandomDot), wide),
              "the picture is 400 px wide, narrower than twice the smallest separation (250 px)");
    // The true separations lie above a forced range (below, at twice them, the picture
    // does repeat).
    stereo::DecodeOptions elsewhere;
    elsewhere.minSeparation = 20;
    elsewhere.maxSeparation = 50;
    EXPECT_EQ(RefusalOf(HandMadeStereogram(Sphere(), kFar, kNear, RandomDot), elsewhere),
              "no repeating pattern between 20 and 50 px");
}

TEST(DecodeOptions, ForcedRangeSetsTheEnds) {
    const RgbImage picture = HandMadeStereogram(Sphere(), kFar, kNear, RandomDot);
    stereo::DecodeOptions options;
    options.minSeparation = 55;
    options.maxSeparation = 85;
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(picture, options);
    EXPECT_EQ(decoded.farSeparation, 85);
    EXPECT_EQ(decoded.nearSeparation, 55);
    // The background at 80 px lies 5/30 of the way from far to near.
    EXPECT_NEAR(decoded.depth.At(100, 5), 255.0 * 5 / 30, 1.0);
    options.crossEyed = true;
    const stereo::DecodedDepth crossed = stereo::DecodeStereogram(picture, options);
    EXPECT_EQ(crossed.farSeparation, 55);
    EXPECT_EQ(crossed.nearSeparation, 85);
    EXPECT_NEAR(crossed.depth.At(100, 5), 255.0 * 25 / 30, 1.0);

    // One bound given: that end as given, the other found.
    stereo::DecodeOptions farOnly;
    farOnly.maxSeparation = 85;
    const stereo::DecodedDepth oneEnd = stereo::DecodeStereogram(picture, farOnly);
    EXPECT_EQ(oneEnd.farSeparation, 85);
    EXPECT_NEAR(oneEnd.nearSeparation, kNear, 1.0);
}

// Rows are shared out in bands whose size follows the thread count; the window that
// slides down each band must give the same scores as one started afresh.
TEST(DecodeOptions, ThreadCountChangesNothing) {
    const RgbImage picture = HandMadeStereogram(Steps(), kFar, kNear, Texture);
    stereo::DecodeOptions one;
    one.threads = 1;
    stereo::DecodeOptions many;
    many.threads = 7;
    const stereo::DecodedDepth a = stereo::DecodeStereogram(picture, one);
    const stereo::DecodedDepth b = stereo::DecodeStereogram(picture, many);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.farSeparation, b.farSeparation);
    EXPECT_EQ(a.matchedShare, b.matchedShare);
}

// Read as rows with room for a few rows only, the picture is matched in chunks, once
// for the range and again for the depth; the answer must be the one the whole picture
// in memory gives, for any thread count, wall-eyed and crossed.
TEST(DecodeOptions, ChunksOfRowsGiveTheWholePicturesAnswer) {
    for (const bool crossEyed : {false, true}) {
        SCOPED_TRACE(crossEyed ? "crossed" : "wall-eyed");
        const RgbImage picture = crossEyed ? HandMadeStereogram(Sphere(), kNear, kFar, RandomDot)
                                           : HandMadeStereogram(Steps(), kFar, kNear, Texture);
        stereo::DecodeOptions options;
        options.crossEyed = crossEyed;
        const stereo::DecodedDepth whole = stereo::DecodeStereogram(picture, options);
        for (const int threads : {1, 3}) {
            stereo::DecodeOptions chunked = options;
            chunked.threads = threads;
            chunked.workingBytes = 1;
            stereo::ImageRows rows(picture);
            const stereo::DecodedDepth streamed = stereo::DecodeStereogram(rows, chunked);
            EXPECT_EQ(streamed.depth, whole.depth) << threads << " threads";
            EXPECT_EQ(streamed.farSeparation, whole.farSeparation);
            EXPECT_EQ(streamed.nearSeparation, whole.nearSeparation);
            EXPECT_EQ(streamed.matchedShare, whole.matchedShare);
            EXPECT_EQ(streamed.separation.Height(), 0) << "too large to keep";
        }
    }
}

// A source that fails part-way, as a truncated file does: the failure reaches the
// caller whichever pass and chunk meets it, also when the rows are read ahead of the
// matching on a thread of their own.
class FailingRows final : public stereo::StereogramRows {
  public:
    FailingRows(const RgbImage& picture, int32_t failingRow)
        : rows_(picture), failingRow_(failingRow) {}
    int32_t Width() const override { return rows_.Width(); }
    int32_t Height() const override { return rows_.Height(); }
    void Rewind() override {
        if (pipe_ && next_ > 0) throw std::runtime_error("a pipe read twice");
        rows_.Rewind();
        next_ = 0;
    }
    void Next(stereo::RowSamples to) override {
        if (next_++ == failingRow_) throw std::runtime_error("row " + std::to_string(failingRow_));
        rows_.Next(to);
    }
    // As a pipe: a second pass fails.
    void MakeAPipe() { pipe_ = true; }
    bool Rereadable() const override { return !pipe_; }

  private:
    stereo::ImageRows rows_;
    int32_t failingRow_;
    int32_t next_ = 0;
    bool pipe_ = false;
};

TEST(DecodeOptions, AFailingSourceFailsTheDecode) {
    const RgbImage picture = HandMadeStereogram(Steps(), kFar, kNear, RandomDot);
    for (const int32_t row : {0, 5, 150, kHeight - 1}) {
        for (const int64_t bytes : {int64_t{0}, int64_t{1}}) {
            FailingRows rows(picture, row);
            stereo::DecodeOptions options;
            options.threads = 2;
            options.workingBytes = bytes;
            try {
                stereo::DecodeStereogram(rows, options);
                ADD_FAILURE() << "decoded despite row " << row;
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "row " + std::to_string(row));
            }
        }
    }
}

// A pipe is read once, its rows kept, however little working memory is allowed.
TEST(DecodeOptions, APipeIsReadOnce) {
    const RgbImage picture = HandMadeStereogram(Steps(), kFar, kNear, Texture);
    FailingRows pipe(picture, -1);
    pipe.MakeAPipe();
    stereo::DecodeOptions options;
    options.workingBytes = 1;
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(pipe, options);
    EXPECT_EQ(decoded.depth, stereo::DecodeStereogram(picture, {}).depth);
}

TEST(DecodeOptions, MatchedShareCountsClearMatches) {
    // Left half a stereogram, right half noise: about half the inner pixels match.
    RgbImage picture = HandMadeStereogram(Ramp(), kFar, kNear, RandomDot);
    const RgbImage noise = SmoothNoise(kWidth, kHeight, 5);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = kWidth / 2; x < kWidth; ++x) picture.At(x, y) = noise.At(x, y);
    }
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(picture, {});
    EXPECT_GT(decoded.matchedShare, 0.3);
    EXPECT_LT(decoded.matchedShare, 0.6);
}

}  // namespace
}  // namespace molvex
