// The decoder on stereograms built by hand in this file, apart from the project's own
// synthesis: symmetric pairs tied around every pixel, their colours from random dots or
// a smooth texture. The depth decoded, after a straight-line fit from grey to depth,
// must match the depth map the picture was made from.

#include "stereo/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace molvex {
namespace {

using image::Image;
using image::Rgb8;
using image::RgbImage;

using DepthMap = Image<float>;  // z: 0 far, 1 near

// ---- depth maps ----

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 200;
constexpr double kFar = 80;
constexpr double kNear = 60;

// Left to right from far to near, flat within one far separation of either side so
// that the far and near ends are both in the part of the picture that can match.
DepthMap WideRamp(int32_t scale) {
    const int32_t width = kWidth * scale;
    DepthMap depth(width, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double t = (x - kFar * scale) / (width - 2 * kFar * scale);
            depth.At(x, y) = static_cast<float>(std::clamp(t, 0.0, 1.0));
        }
    }
    return depth;
}

DepthMap Sphere() {
    DepthMap depth(kWidth, kHeight);
    const double radius = 0.45 * kHeight;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = (x - kWidth / 2.0) / radius;
            const double dy = (y - kHeight / 2.0) / radius;
            const double r2 = dx * dx + dy * dy;
            depth.At(x, y) = r2 < 1 ? static_cast<float>(std::sqrt(1 - r2)) : 0.0f;
        }
    }
    return depth;
}

// Three nested plateaus.
DepthMap Steps() {
    DepthMap depth(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const int inset = std::min({x - 80, kWidth - 81 - x, y - 20, kHeight - 21 - y});
            depth.At(x, y) = inset < 0 ? 0.0f : inset < 40 ? 0.5f : 1.0f;
        }
    }
    return depth;
}

// ---- the hand-made stereogram ----

// Ties b to a (a < b) in a row where every pixel points at a partner on its left or
// at itself; pixels already tied elsewhere join the same chain.
void Tie(std::vector<int32_t>& same, int32_t a, int32_t b) {
    for (;;) {
        const int32_t c = same[b];
        if (c == b) {
            same[b] = a;
            return;
        }
        if (c == a) return;
        if (c < a) {
            b = a;
            a = c;
        } else {
            b = c;
        }
    }
}

using Colouring = std::function<Rgb8(int32_t x, int32_t y, std::mt19937& random)>;

Rgb8 RandomDot(int32_t, int32_t, std::mt19937& random) {
    const uint32_t bits = random();
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16)};
}

DepthMap Ramp() {
    return WideRamp(1);
}

// Soft colourful waves with a little grain, like a photograph of a painted surface.
Rgb8 Texture(int32_t x, int32_t y, std::mt19937& random) {
    const auto wave = [&](double fx, double fy, double phase) {
        return std::sin(fx * x + fy * y + phase) + 0.6 * std::sin(2.3 * fx * x - 1.7 * fy * y);
    };
    std::uniform_int_distribution<int> grain(-12, 12);
    const auto channel = [&](double value) {
        return static_cast<uint8_t>(std::clamp(128 + 70 * value + grain(random), 0.0, 255.0));
    };
    return {channel(wave(0.21, 0.13, 0)), channel(wave(0.17, -0.19, 1.3)),
            channel(wave(-0.27, 0.11, 2.1))};
}

// Every pixel x is the middle of a pair x - s/2, x - s/2 + s of one colour, s the
// separation of its depth: far at z = 0, near at z = 1, rounded to a whole pixel.
RgbImage HandMadeStereogram(const DepthMap& depth, double far, double near,
                            const Colouring& colouring, uint32_t seed = 7) {
    std::mt19937 random(seed);
    RgbImage picture(depth.Width(), depth.Height());
    std::vector<int32_t> same(static_cast<size_t>(depth.Width()));
    for (int32_t y = 0; y < depth.Height(); ++y) {
        for (int32_t x = 0; x < depth.Width(); ++x) same[x] = x;
        for (int32_t x = 0; x < depth.Width(); ++x) {
            const int32_t s =
                static_cast<int32_t>(std::lround(far + depth.At(x, y) * (near - far)));
            const int32_t left = x - s / 2;
            const int32_t right = left + s;
            if (left >= 0 && right < depth.Width()) Tie(same, left, right);
        }
        for (int32_t x = 0; x < depth.Width(); ++x) {
            picture.At(x, y) = same[x] == x ? colouring(x, y, random) : picture.At(same[x], y);
        }
    }
    return picture;
}

// Each run of `scale` pixels of a row averaged into one.
RgbImage Narrowed(const RgbImage& wide, int32_t scale) {
    RgbImage narrow(wide.Width() / scale, wide.Height());
    for (int32_t y = 0; y < narrow.Height(); ++y) {
        for (int32_t x = 0; x < narrow.Width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int32_t k = 0; k < scale; ++k) {
                const Rgb8 colour = wide.At(x * scale + k, y);
                r += colour.r, g += colour.g, b += colour.b;
            }
            narrow.At(x, y) = {static_cast<uint8_t>((r + scale / 2) / scale),
                               static_cast<uint8_t>((g + scale / 2) / scale),
                               static_cast<uint8_t>((b + scale / 2) / scale)};
        }
    }
    return narrow;
}

// ---- checking the decoded depth ----

struct Agreement {
    double slope = 0;       // depth per grey level of the straight-line fit
    double closeShare = 0;  // pixels within 5% of the depth range of the fit
};

// Fits depth = a + b grey over the pixels at least one far separation from either
// side, then counts the pixels the fit puts within 5% of the depth range.
Agreement Compare(const image::GreyImage& grey, const DepthMap& depth, int32_t margin) {
    double n = 0, sg = 0, sz = 0, sgg = 0, sgz = 0;
    for (int32_t y = 0; y < depth.Height(); ++y) {
        for (int32_t x = margin; x < depth.Width() - margin; ++x) {
            const double g = grey.At(x, y), z = depth.At(x, y);
            n += 1, sg += g, sz += z, sgg += g * g, sgz += g * z;
        }
    }
    Agreement agreement;
    const double spread = n * sgg - sg * sg;
    if (spread <= 0) return agreement;
    agreement.slope = (n * sgz - sg * sz) / spread;
    const double offset = (sz - agreement.slope * sg) / n;
    double close = 0;
    for (int32_t y = 0; y < depth.Height(); ++y) {
        for (int32_t x = margin; x < depth.Width() - margin; ++x) {
            const double fitted = offset + agreement.slope * grey.At(x, y);
            if (std::abs(fitted - depth.At(x, y)) <= 0.05) close += 1;
        }
    }
    agreement.closeShare = close / n;
    return agreement;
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
        HandMadeStereogram(depth, far, near, c.texture ? Colouring(Texture) : RandomDot);

    stereo::DecodeOptions options;
    options.crossEyed = c.crossEyed;
    const stereo::DecodedDepth decoded = stereo::DecodeStereogram(picture, options);

    EXPECT_NEAR(decoded.farSeparation, far, 1.0);
    ASSERT_EQ(decoded.depth.Width(), kWidth);
    ASSERT_EQ(decoded.depth.Height(), kHeight);
    const Agreement agreement = Compare(decoded.depth, depth, static_cast<int32_t>(kFar));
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
    const DepthMap wideDepth = WideRamp(kScale);
    const RgbImage picture =
        Narrowed(HandMadeStereogram(wideDepth, kFar * kScale, kNear * kScale, RandomDot), kScale);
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

// ---- what the decoder refuses, and what the options change ----

// Value noise: random colours on a coarse grid, smoothly blended, in three octaves;
// it resembles a photograph in having no repeat anywhere.
RgbImage SmoothNoise(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    RgbImage picture(width, height);
    std::vector<double> sum(static_cast<size_t>(width) * height * 3, 0);
    for (const int32_t cell : {37, 13, 5}) {
        const int32_t columns = width / cell + 2, rows = height / cell + 2;
        std::vector<double> grid(static_cast<size_t>(columns) * rows * 3);
        for (double& value : grid) value = std::uniform_real_distribution<double>(-1, 1)(random);
        const auto at = [&](int32_t gx, int32_t gy, int c) {
            return grid[(static_cast<size_t>(gy) * columns + gx) * 3 + c];
        };
        const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int32_t gx = x / cell, gy = y / cell;
                const double tx = smooth(double(x % cell) / cell),
                             ty = smooth(double(y % cell) / cell);
                for (int c = 0; c < 3; ++c) {
                    const double top = at(gx, gy, c) + tx * (at(gx + 1, gy, c) - at(gx, gy, c));
                    const double bottom =
                        at(gx, gy + 1, c) + tx * (at(gx + 1, gy + 1, c) - at(gx, gy + 1, c));
                    sum[(static_cast<size_t>(y) * width + x) * 3 + c] +=
                        (top + ty * (bottom - top)) * cell / 37.0;
                }
            }
        }
    }
    for (size_t i = 0; i < picture.Pixels().size(); ++i) {
        const auto channel = [&](int c) {
            return static_cast<uint8_t>(std::clamp(128 + 90 * sum[i * 3 + c], 0.0, 255.0));
        };
        picture.Pixels()[i] = {channel(0), channel(1), channel(2)};
    }
    return picture;
}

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
