#include "stereo/constrained_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "stereo/chain_colours.h"
#include "stereo/constrained_stripes.h"
#include "stereo/separation_table.h"

namespace molvex::stereo {
namespace {

constexpr int32_t kWidth = 239;  // every column has its own pattern index
constexpr int32_t kHeight = 12;

// Depths as a 16-bit depth map stores them.
float Sample16(double z) {
    return static_cast<float>(std::lround(z * 65535) / 65535.0);
}

image::Image<float> DepthMap(const std::function<double(int32_t x, int32_t y)>& depth) {
    image::Image<float> map(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) map.At(x, y) = Sample16(depth(x, y));
    return map;
}

struct DepthCase {
    std::string name;
    std::function<double(int32_t x, int32_t y)> depth;
};

void PrintTo(const DepthCase& depthCase, std::ostream* out) {
    *out << depthCase.name;
}

const std::vector<DepthCase>& DepthCases() {
    static const std::vector<DepthCase> cases = {
        {"ramp", [](int32_t x, int32_t y) { return (x + 0.3 * y) / (kWidth + 5.0); }},
        {"sphere",
         [](int32_t x, int32_t y) {
             const double dx = (x - 121.3) / 80, dy = (y - 5.7) / 9;
             const double r2 = dx * dx + dy * dy;
             return r2 < 1 ? 0.9 * std::sqrt(1 - r2) : 0.0;
         }},
        {"steps", [](int32_t x, int32_t y) { return ((x + y) / 37) / 6.3; }},
        {"pole in front of a wall",
         [](int32_t x, int32_t) { return x >= 111 && x < 117 ? 0.95 : 0.3; }},
        {"hair in front of a wall",
         [](int32_t x, int32_t y) { return x == 113 + y % 3 ? 0.95 : 0.3; }},
    };
    return cases;
}

// A pattern whose every pixel in a row has its own index, so that two pixels of the
// output share a colour exactly when the synthesis linked them.
image::IndexedImage DistinctPattern() {
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(kWidth, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pattern.indices.At(x, y) = static_cast<uint8_t>((x + 17 * y) % kWidth);
    pattern.palette.count = 256;
    for (int i = 0; i < 256; ++i)
        pattern.palette.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(i),
                                                           static_cast<uint8_t>(255 - i), 7};
    return pattern;
}

SynthesisSettings Settings(int threads = 1) {
    SynthesisSettings settings;
    settings.model = {.farSeparation = 60, .depthOfField = 1.0 / 3};
    settings.threads = threads;
    return settings;
}

// What the scene says about one row, worked from the geometry alone. The eyes stand
// fixed, E = 2R apart, a distance D in front of the picture; the point that the
// picture shows at x with separation s lies d = sD / (E - s) behind it, at
// X = x (D + d) / D, so that the eyes' lines through it meet the picture at
// x -+ s/2. An eye sees the point unless its line to it crosses the surface: the
// segments that join neighbouring points of the row.
struct RowTruth {
    std::vector<int> chain;  // a label per pixel, shared by pixels linked directly or not
    int64_t hidden = 0;      // points with both pixels in the row but one eye blocked
    int64_t unsure = 0;      // points within rounding of a line of sight or a pixel edge
};

struct Point2 {
    double x, y;
};

double Turn(Point2 a, Point2 b, Point2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

RowTruth WorkOutRow(const float* z, const ViewingModel& model) {
    const double eyes = 2 * model.farSeparation, mu = model.depthOfField, distance = 1000;
    RowTruth truth;
    truth.chain.resize(kWidth);
    std::iota(truth.chain.begin(), truth.chain.end(), 0);
    const std::function<int(int)> find = [&](int x) {
        return truth.chain[static_cast<size_t>(x)] == x ? x
                                                        : find(truth.chain[static_cast<size_t>(x)]);
    };
    std::vector<double> separation(kWidth);
    std::vector<Point2> surface(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const double level = std::lround(z[x] * 65535.0) / 65535.0;
        const double s = 2 * model.farSeparation * (1 - mu * level) / (2 - mu * level);
        const double behind = s * distance / (eyes - s);
        separation[static_cast<size_t>(x)] = s;
        surface[static_cast<size_t>(x)] = {x * (distance + behind) / distance, behind};
    }
    for (int x = 0; x < kWidth; ++x) {
        const double s = separation[static_cast<size_t>(x)];
        const double leftEdge = x + 0.5 - s / 2;
        const int left = static_cast<int>(std::floor(leftEdge));
        const int right = left + static_cast<int>(std::lround(s));
        if (left < 0 || right >= kWidth || left == right) continue;
        if (std::abs(leftEdge - std::round(leftEdge)) < 1e-9) ++truth.unsure;
        if (std::abs(s - std::floor(s) - 0.5) < 1e-9) ++truth.unsure;
        const Point2 point = surface[static_cast<size_t>(x)];
        bool seen = true;
        for (double eyeX : {-eyes / 2, eyes / 2}) {
            const Point2 eye{eyeX, -distance};
            for (int i = 0; i + 1 < kWidth; ++i) {
                if (i == x || i + 1 == x) continue;
                const Point2 a = surface[static_cast<size_t>(i)];
                const Point2 b = surface[static_cast<size_t>(i + 1)];
                // Signed distances: of a and b from the line of sight, and of the
                // eye and the point from the segment's line.
                const double sight = std::hypot(point.x - eye.x, point.y - eye.y);
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                const double ta = Turn(eye, point, a) / sight, tb = Turn(eye, point, b) / sight;
                const double te = Turn(a, b, eye) / length, tp = Turn(a, b, point) / length;
                const bool across = ta * tb < 0, between = te * tp < 0;
                if ((between && std::min(std::abs(ta), std::abs(tb)) < 1e-6) ||
                    (across && std::min(std::abs(te), std::abs(tp)) < 1e-6))
                    ++truth.unsure;
                if (across && between) seen = false;
            }
        }
        if (!seen) {
            ++truth.hidden;
            continue;
        }
        truth.chain[static_cast<size_t>(find(left))] = find(right);
    }
    for (int x = 0; x < kWidth; ++x) truth.chain[static_cast<size_t>(x)] = find(x);
    return truth;
}

class ConstrainedCase : public testing::TestWithParam<DepthCase> {};

// Pixels share a colour exactly when the scene links them, unlinked pixels show the
// pattern's own pixel, and the hidden count is the scene's.
TEST_P(ConstrainedCase, ColoursFollowTheScenesConstraints) {
    const image::Image<float> map = DepthMap(GetParam().depth);
    const image::IndexedImage pattern = DistinctPattern();
    for (Coherence coherence : {Coherence::kSteady, Coherence::kFixed}) {
        SynthesisSettings settings = Settings();
        settings.coherence = coherence;
        DepthImageRows rows(map);
        const Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
        ASSERT_EQ(picture.indexed.indices.Width(), kWidth);
        EXPECT_EQ(picture.indexed.palette, pattern.palette);
        int64_t hidden = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            const RowTruth truth = WorkOutRow(map.Row(y), settings.model);
            ASSERT_EQ(truth.unsure, 0) << "the fixture should keep clear of rounding";
            hidden += truth.hidden;
            const uint8_t* out = picture.indexed.indices.Row(y);
            const uint8_t* own = pattern.indices.Row(y % 5);
            for (int a = 0; a < kWidth; ++a) {
                const bool alone = std::count(truth.chain.begin(), truth.chain.end(),
                                              truth.chain[static_cast<size_t>(a)]) == 1;
                if (alone) {
                    EXPECT_EQ(out[a], own[a]) << "row " << y << " x " << a;
                }
                for (int b = a + 1; b < kWidth; ++b) {
                    const bool linked =
                        truth.chain[static_cast<size_t>(a)] == truth.chain[static_cast<size_t>(b)];
                    ASSERT_EQ(out[a] == out[b], linked) << "row " << y << " x " << a << ", " << b;
                }
            }
        }
        EXPECT_EQ(picture.stats.hiddenFromOneEye, hidden);
        EXPECT_EQ(picture.stats.pixels, int64_t{kWidth} * kHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(DepthMaps, ConstrainedCase, testing::ValuesIn(DepthCases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Behind a step from z = 0 to z = 1 at R = 128 and mu = 1/3, far points within
// (s(0) - s(1)) / 2 = (128 - 102.4) / 2 = 12.8 px of the step are hidden from the
// eye on the step's side: the pixels x > 300 - 12.8, to the nearest pixel, as an
// oversampled pixel this near a step is drawn whole. A near band hides that much on
// either side, so its hidden share is the geometry's, 2 x 12.8 px a row.
TEST(ConstrainedSynthesis, StepCastsTheShadowTheGeometryGives) {
    SynthesisSettings settings = Settings();
    settings.model = {.farSeparation = 128, .depthOfField = 1.0 / 3};
    image::Image<float> step(600, 2, 0.0f), band(800, 2, 0.0f);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 300; x < 600; ++x) step.At(x, y) = 1.0f;
        for (int32_t x = 300; x < 400; ++x) band.At(x, y) = 1.0f;
    }
    for (int n : {1, 2, 4, 8}) {
        settings.oversample = n;
        DepthImageRows stepRows(step);
        const double shadowPixels =
            SynthesizeConstrained(stepRows, DistinctPattern(), settings).stats.hiddenFromOneEye /
            2.0 / n;
        EXPECT_NEAR(shadowPixels, 12.8, 1.0) << "N = " << n;
        DepthImageRows bandRows(band);
        const SynthesisStats stats =
            SynthesizeConstrained(bandRows, DistinctPattern(), settings).stats;
        const double hiddenPixelsPerRow = static_cast<double>(stats.hiddenFromOneEye) / n / 2;
        EXPECT_NEAR(hiddenPixelsPerRow, 2 * 12.8, 2.0) << "N = " << n;
    }
}

// Hiding is looked for only around steps, in stretches of the row; the shadow must
// not depend on where the step falls among them. A step from z = 0 up to z = 1 at p
// hides from the right eye the far points x with x + 64 > p + 51.2 (drawn at s/2:
// 64 far, 51.2 near), the 12 points p - 12 to p - 1, wherever p lies; crossed eyes
// (x - 51.2 > p - 64) hide the same 12. Steps at 64 neighbouring places.
TEST(ConstrainedSynthesis, StepHidesTheSamePointsWhereverItFalls) {
    SynthesisSettings settings = Settings();
    settings.model = {.farSeparation = 128, .depthOfField = 1.0 / 3};
    for (bool crossEyed : {false, true}) {
        settings.crossEyed = crossEyed;
        for (int32_t p = 300; p < 364; ++p) {
            image::Image<float> step(800, 1, 0.0f);
            for (int32_t x = p; x < 800; ++x) step.At(x, 0) = 1.0f;
            DepthImageRows rows(step);
            EXPECT_EQ(
                SynthesizeConstrained(rows, DistinctPattern(), settings).stats.hiddenFromOneEye, 12)
                << "step at " << p << (crossEyed ? ", crossed eyes" : "");
        }
    }
}

// On a slope, rounding leaves some pixels that no link reaches. Each must still
// repeat the pixel one separation to its left, or it shows as a seam down every
// row; the separation is that of the point the right eye sees there, at c with
// c + s(c)/2 = x, which on a steep slope lies pixels away from the depth under x
// itself. Ramps climbing and falling, 150 px from far to near, so that the two
// differ by 2 px. (Oversampled pixels are blends, which repeat at fractions of a
// pixel; the quality benchmark measures those.)
TEST(ConstrainedSynthesis, RampHasNoSeams) {
    const image::IndexedImage pattern = DistinctPattern();
    constexpr int32_t kRampWidth = 900;
    const auto depthAt = [](double x) {
        const double t = std::fmod(x, 300.0);
        return std::clamp(t < 150 ? t / 150 : (300 - t) / 150, 0.0, 1.0);
    };
    image::Image<float> ramp(kRampWidth, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < kRampWidth; ++x) ramp.At(x, y) = Sample16(depthAt(x));
    const SynthesisSettings settings = Settings();
    DepthImageRows rows(ramp);
    const Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
    int seams = 0;
    for (int32_t y = 0; y < 3; ++y) {
        const uint8_t* out = picture.indexed.indices.Row(y);
        for (int32_t x = 60; x < kRampWidth; ++x) {
            bool repeats = false;
            for (double c = x - 40; c <= x; c += 0.125) {
                const double s = settings.model.Separation(depthAt(c));
                if (std::abs(c + s / 2 - x) > 1) continue;
                for (auto d = static_cast<int32_t>(std::floor(s - 1)); d <= std::ceil(s + 1); ++d)
                    repeats = repeats || out[x] == out[x - d];
            }
            seams += !repeats;
        }
    }
    EXPECT_EQ(seams, 0);
    // A reader matching windows sees each point c between its two images: three
    // pixels side by side around c - d/2 must repeat at one whole d within a pixel
    // of s(c). Where rounding skips a pixel on both sides at once, the two skipped
    // pixels break every such window unless they repeat each other.
    int broken = 0;
    for (int32_t y = 0; y < 3; ++y) {
        const uint8_t* out = picture.indexed.indices.Row(y);
        for (int32_t c = 130; c + 70 < kRampWidth; ++c) {
            const double s = settings.model.Separation(depthAt(c));
            bool whole = false;
            for (auto d = static_cast<int32_t>(std::ceil(s - 1)); d <= std::floor(s + 1); ++d)
                for (int32_t l = c - d / 2 - 1; l <= c - d / 2 + 1; ++l)
                    whole = whole || (out[l - 1] == out[l - 1 + d] && out[l] == out[l + d] &&
                                      out[l + 1] == out[l + 1 + d]);
            broken += !whole;
        }
    }
    EXPECT_EQ(broken, 0);
}

// Where a surface rises from another a little further behind it, the steep
// stretch between them shows in one eye as a pixel or two and in the other as a
// single pixel. A plateau at 58.2 px (z = 10.8 / 61.8) on a wall at 60 px from
// x = 150, worked by hand: the wall's point 149 links 119 with 179, the plateau's
// 150 links 121 with 179, so the left eye's 120 lies between two images of what
// the right eye sees at 179, and shows it.
TEST(ConstrainedSynthesis, PixelSkippedAtARimShowsWhatTheOtherEyeSeesThere) {
    constexpr double kPlateau = 10.8 / 61.8;
    const SynthesisSettings settings = Settings();
    ASSERT_NEAR(settings.model.Separation(kPlateau), 58.2, 1e-9);
    image::Image<float> map(kWidth, 1);
    for (int32_t x = 0; x < kWidth; ++x) map.At(x, 0) = Sample16(x >= 150 ? kPlateau : 0.0);
    DepthImageRows rows(map);
    const Stereogram picture = SynthesizeConstrained(rows, DistinctPattern(), settings);
    const uint8_t* out = picture.indexed.indices.Row(0);
    EXPECT_EQ(out[119], out[179]);
    EXPECT_EQ(out[121], out[179]);
    EXPECT_EQ(out[120], out[179]);
}

// A surface turning away from the eyes, its separation growing by 0.8 px a pixel
// from 48 px at x = 100 to 60 px at x = 115 (z = (360 - 6s) / (120 - s)), on a near
// plane and before a far one. Worked by hand: point 104 (51.2 px) links 78 with 129
// and point 105 (52 px) links 79 with 131, so 130 lies between two right images,
// 129.6 and 131.5. Along the segment joining the two points its centre, 130.5, is
// 0.29 of the way, where the left image, from 78.9 to 79.5, is at 79.07: pixel 79.
// The same holds for 137 (points 109 and 110, pixel 82) and 144 (points 114 and
// 115, pixel 85). The points beside them would say 78, 81 and 84.
TEST(ConstrainedSynthesis, PixelsSkippedOnASteepRiseRepeatWhatTheirLineOfSightMeets) {
    const image::IndexedImage pattern = DistinctPattern();
    const auto separation = [](int32_t x) { return std::clamp(48 + 0.8 * (x - 100), 48.0, 60.0); };
    image::Image<float> map(kWidth, 1);
    for (int32_t x = 0; x < kWidth; ++x) {
        const double s = separation(x);
        map.At(x, 0) = Sample16((360 - 6 * s) / (120 - s));
        ASSERT_NEAR(Settings().model.Separation(map.At(x, 0)), s, 1e-3);
    }
    // Oversampled pixels this steep are drawn whole, and so the same.
    for (int n : {1, 4}) {
        SynthesisSettings settings = Settings();
        settings.oversample = n;
        DepthImageRows rows(map);
        const Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
        const auto out = [&](int32_t x) {
            return n > 1 ? picture.colour.At(x, 0)
                         : pattern.palette.colours[picture.indexed.indices.At(x, 0)];
        };
        EXPECT_EQ(out(79), out(131)) << "N = " << n;
        for (const auto& [skipped, seen] : {std::pair{130, 79}, {137, 82}, {144, 85}}) {
            EXPECT_EQ(out(skipped), out(seen)) << "N = " << n << ", x = " << skipped;
            EXPECT_NE(out(skipped), out(seen - 1)) << "N = " << n << ", x = " << skipped;
        }
    }
}

// The first repeat: pixels whose point's other image lies off the picture. A far
// wall (60 px) up to x = 30, then a surface 4 px nearer (56 px), too little to be a
// step. Worked by hand: the far points 0..29 are drawn at x - 30 and x + 30, so
// pixels 30..59 are images of points whose other image lies off the picture;
// the nearer points, drawn at x - 28 and x + 28, reach 58 and beyond. So 56 and 57
// are nobody's right partner and show their pattern pixels, 56 and 57. Copied at
// the separation under them, 56, they would repeat pixels 0 and 1, a depth that
// no point imaged there has.
TEST(ConstrainedSynthesis, FirstRepeatShowsThePattern) {
    image::Image<float> map(kWidth, 1);
    for (int32_t x = 0; x < kWidth; ++x) map.At(x, 0) = Sample16(x < 30 ? 0.0 : 0.375);
    const SynthesisSettings settings = Settings();
    ASSERT_NEAR(settings.model.Separation(0.375), 56, 1e-9);
    DepthImageRows rows(map);
    const Stereogram picture = SynthesizeConstrained(rows, DistinctPattern(), settings);
    const uint8_t* out = picture.indexed.indices.Row(0);
    EXPECT_EQ(out[56], 56);
    EXPECT_EQ(out[57], 57);
    EXPECT_EQ(out[58], out[2]);  // linked by the point at 30
}

// Colours can be asked for at N = 1 as well: the palette's colours of the indices.
TEST(ConstrainedSynthesis, ColourRowAtOversampleOneIsThePalettesColours) {
    const image::IndexedImage pattern = DistinctPattern();
    const image::Image<float> map = DepthMap(DepthCases()[1].depth);
    ConstrainedRowBuilder indexed(kWidth, Settings(), pattern), colour(kWidth, Settings(), pattern);
    std::vector<uint8_t> indices(kWidth);
    std::vector<image::Rgb8> colours(kWidth);
    indexed.Build(5, map.Row(5), indices.data());
    colour.Build(5, map.Row(5), colours.data());
    for (int32_t x = 0; x < kWidth; ++x)
        ASSERT_EQ(colours[static_cast<size_t>(x)],
                  pattern.palette.colours[indices[static_cast<size_t>(x)]])
            << x;
}

// Four pixels built two points each, at a far separation of 1.5 px: the wider row
// links i - 1 with i + 2 for every point 1..5, giving chains {0, 3, 6}, {1, 4, 7}
// and {2, 5} that take their leftmost member's pattern pixel (points 0 and 1 show
// pattern pixel 0, points 2 and 3 pixel 1). Each output pixel is the rounded mean
// of its two points' colours.
TEST(ConstrainedSynthesis, OversampledPixelIsTheMeanOfItsPoints) {
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(4, 1);
    for (uint8_t x = 0; x < 4; ++x) pattern.indices.At(x, 0) = x;
    pattern.palette.count = 4;
    pattern.palette.colours[1] = {101, 11, 1};
    pattern.palette.colours[2] = {200, 20, 255};
    pattern.palette.colours[3] = {50, 5, 1};
    SynthesisSettings settings = Settings();
    settings.model.farSeparation = 1.5;
    settings.oversample = 2;
    settings.coherence = Coherence::kFixed;
    const image::Image<float> flat(4, 1, 0.0f);
    DepthImageRows rows(flat);
    const Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
    EXPECT_TRUE(picture.indexed.indices.Empty());
    const image::Rgb8 black{0, 0, 0}, half{51, 6, 1};
    EXPECT_EQ(picture.colour.Pixels(), (image::RgbImage::PixelVector{black, half, half, black}));
    EXPECT_EQ(picture.stats.points, 8);
}

// Six pixels of four points each, flat at 2.5 px, too narrow for any pixel to be
// drawn whole. Ten points would end each link half a pixel past two whole pixels
// and make pixels 2 to 4 even blends of two chains; the links span 11 points
// instead: point p joins p + 11, the chains are {0, 11, 22} to {10, 21}, and each
// takes its leftmost point's pattern pixel (points 0-3: colour 0, 4-7: 1, 8-10: 2).
// Pixels 2 to 5 hold chains 8-11, 1-4, 5-8 and 9-12: three parts one colour, one
// part another, except the last, whose points 22 and 23 take the first chains'.
TEST(ConstrainedSynthesis, OversampledLinksEndOffTheHalfPixel) {
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(4, 1);
    for (uint8_t x = 0; x < 4; ++x) pattern.indices.At(x, 0) = x;
    pattern.palette.count = 4;
    pattern.palette.colours[1] = {200, 0, 0};
    pattern.palette.colours[2] = {0, 200, 0};
    SynthesisSettings settings = Settings();
    settings.model.farSeparation = 2.5;
    settings.oversample = 4;
    settings.coherence = Coherence::kFixed;
    const image::Image<float> flat(6, 1, 0.0f);
    DepthImageRows rows(flat);
    const Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
    EXPECT_EQ(picture.colour.Pixels(),
              (image::RgbImage::PixelVector{
                  {0, 0, 0}, {200, 0, 0}, {0, 150, 0}, {50, 0, 0}, {150, 50, 0}, {0, 100, 0}}));
}

// Within a far separation of a step, an oversampled pixel's points link as the pixel
// does at N = 1, so the row is the N = 1 row's colours: bands 20 px wide at depths
// 0, 0.4, 1, 0.7 and 0.1 (separations 60 to 48 px) leave no pixel further than 60 px
// from a step. So are the pixels of a flat plane further than that from its ends:
// at depth 0.3, 56.84 px, each of x = 117..178 repeats the pixel 57 px to its left
// exactly. A ramp with no step, 0.05 px of separation a pixel, keeps its points
// apart, and its pixels blend neighbouring pattern colours.
TEST(ConstrainedSynthesis, OversampledPixelsNearAStepOrFlatAreDrawnWhole) {
    const image::IndexedImage pattern = DistinctPattern();
    image::Image<float> bands(kWidth, 3), flat(kWidth, 3, 0.3f), ramp(kWidth, 3);
    constexpr std::array<float, 5> kBandDepths{0.0f, 0.4f, 1.0f, 0.7f, 0.1f};
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            bands.At(x, y) = kBandDepths[static_cast<size_t>(x / 20 % 5)];
            ramp.At(x, y) = static_cast<float>(x) / kWidth;
        }
    }
    ASSERT_NEAR(Settings().model.Separation(0.3), 56.84, 0.01);
    const auto colours = [&](const image::Image<float>& map, int n) {
        SynthesisSettings settings = Settings();
        settings.oversample = n;
        DepthImageRows rows(map);
        Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
        if (n > 1) return picture.colour;
        image::RgbImage rgb(kWidth, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                rgb.At(x, y) = pattern.palette.colours[picture.indexed.indices.At(x, y)];
        return rgb;
    };
    const image::RgbImage bandsAtOne = colours(bands, 1), rampAtOne = colours(ramp, 1);
    for (int n : {2, 4, 8}) {
        EXPECT_EQ(colours(bands, n), bandsAtOne) << "N = " << n;
        const image::RgbImage plane = colours(flat, n);
        for (int32_t x = 117; x < kWidth - 60; ++x)
            ASSERT_EQ(plane.At(x, 1), plane.At(x - 57, 1)) << "N = " << n << ", x = " << x;
        EXPECT_NE(colours(ramp, n), rampAtOne) << "N = " << n;
    }
}

// A plane at depth 0.3 (56.84 px) across the whole row, far wider than two far
// separations, is flat up to both ends of the row: every pixel is drawn whole, and
// the row is the row at N = 1, whose pixels from x = 57 on repeat the pixel 57 px
// to their left.
TEST(ConstrainedSynthesis, OversampledPlaneIsDrawnWholeUpToTheRowsEnds) {
    const image::IndexedImage pattern = DistinctPattern();
    const image::Image<float> flat(kWidth, 3, 0.3f);
    DepthImageRows atOneRows(flat);
    const image::IndexedImage atOne = SynthesizeConstrained(atOneRows, pattern, Settings()).indexed;
    for (int32_t x = 57; x < kWidth; ++x)
        ASSERT_EQ(atOne.indices.At(x, 1), atOne.indices.At(x - 57, 1)) << "x = " << x;
    for (int n : {2, 4, 8}) {
        SynthesisSettings settings = Settings();
        settings.oversample = n;
        DepthImageRows rows(flat);
        const image::RgbImage plane = SynthesizeConstrained(rows, pattern, settings).colour;
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(plane.At(x, 1), pattern.palette.colours[atOne.indices.At(x, 1)])
                << "N = " << n << ", x = " << x;
    }
}

// A flat wall at depth 0 (60 px) over a ramp from depth 0.5 (54.5 px) to 0.9, the
// edge between rows 5 and 6: the rows of the ramp within four rows of it, 6 to 9,
// have a step in every column above them and are drawn whole, as at N = 1; rows 10
// and 11 are past it and blend, as the ramp alone does.
TEST(ConstrainedSynthesis, OversampledPixelsNearAStepAboveOrBelowAreDrawnWhole) {
    const image::IndexedImage pattern = DistinctPattern();
    const image::Image<float> map =
        DepthMap([](int32_t x, int32_t y) { return y < 6 ? 0.0 : 0.5 + 0.4 * x / kWidth; });
    SynthesisSettings settings = Settings();
    DepthImageRows atOneRows(map);
    const Stereogram atOne = SynthesizeConstrained(atOneRows, pattern, settings);
    settings.oversample = 4;
    DepthImageRows oversampledRows(map);
    const Stereogram oversampled = SynthesizeConstrained(oversampledRows, pattern, settings);
    const auto sameAsAtOne = [&](int32_t y) {
        for (int32_t x = 0; x < kWidth; ++x)
            if (oversampled.colour.At(x, y) !=
                pattern.palette.colours[atOne.indexed.indices.At(x, y)])
                return false;
        return true;
    };
    for (int32_t y = 6; y < 10; ++y) EXPECT_TRUE(sameAsAtOne(y)) << "row " << y;
    for (int32_t y = 10; y < kHeight; ++y) EXPECT_FALSE(sameAsAtOne(y)) << "row " << y;
}

// Rows made a few at a time, in bands that end between a row and the rows around it
// that it is built with, and made again from the top, are the rows made at once.
TEST(ConstrainedSynthesis, OversampledBandsAreThePictureMadeAtOnce) {
    constexpr int32_t kTall = 40;
    image::Image<float> map(kWidth, kTall);
    for (int32_t y = 0; y < kTall; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            map.At(x, y) = Sample16(y % 5 == 2 ? 0.9 : 0.1 + 0.5 * x / kWidth + 0.01 * y);
    const image::IndexedImage pattern = DistinctPattern();
    SynthesisSettings settings = Settings(3);
    settings.oversample = 4;
    DepthImageRows wholeRows(map);
    const Stereogram whole = SynthesizeConstrained(wholeRows, pattern, settings);
    DepthImageRows bandRows(map);
    ConstrainedStripes stripes(bandRows, pattern, settings);
    image::RgbImage banded(kWidth, kTall);
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t first = 0; first < kTall; first += 7)
            stripes.Make(first, 7, banded.Row(first));
        EXPECT_EQ(banded, whole.colour) << "pass " << pass;
    }
}

TEST(ConstrainedSynthesis, EveryThreadCountGivesTheSamePicture) {
    // Large enough for eight workers of at least 32768 points each; a sphere with
    // thin posts in front that hide some of it from one eye.
    image::Image<float> scene(641, 449);
    for (int32_t y = 0; y < scene.Height(); ++y) {
        for (int32_t x = 0; x < scene.Width(); ++x) {
            const double dx = (x - 320.0) / 230, dy = (y - 224.0) / 190;
            const double sphere = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
            scene.At(x, y) = static_cast<float>(x % 97 < 3 ? 1.0 : sphere);
        }
    }
    const image::IndexedImage pattern = DistinctPattern();
    for (int oversample : {1, 4}) {
        std::vector<Stereogram> pictures;
        for (int threads : {1, 3, 8}) {
            SynthesisSettings settings = Settings(threads);
            settings.oversample = oversample;
            DepthImageRows rows(scene);
            pictures.push_back(SynthesizeConstrained(rows, pattern, settings));
        }
        EXPECT_GT(pictures[0].stats.hiddenFromOneEye, 0);
        for (size_t k = 1; k < pictures.size(); ++k) {
            EXPECT_EQ(pictures[k].indexed, pictures[0].indexed) << "oversample " << oversample;
            EXPECT_EQ(pictures[k].colour, pictures[0].colour) << "oversample " << oversample;
            EXPECT_EQ(pictures[k].stats.hiddenFromOneEye, pictures[0].stats.hiddenFromOneEye);
        }
    }
}

// A plateau near the left end of a row: every chain that crosses it has a short
// stretch on its left and a long one on its right. Steady chains keep the pattern
// on the long stretch, fixed ones on the stretch from the left edge; the other
// stretch is shifted by what the plateau takes out of the repeat, on the
// chains (45 of the 60 phases) that take a link on the plateau. The plateau's depth
// keeps its shadows' edges clear of the pixels' edges, so that no pixel is shared
// by two points and two phases never join.
TEST(ConstrainedSynthesis, CoherenceDecidesWhichSideKeepsThePattern) {
    constexpr int32_t kRow = 600, kRepeat = 60;
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(kRepeat, 1);
    for (int32_t x = 0; x < kRepeat; ++x) pattern.indices.At(x, 0) = static_cast<uint8_t>(x);
    pattern.palette.count = kRepeat;
    image::Image<float> depth(kRow, 1, 0.0f);
    for (int32_t x = 100; x < 145; ++x) depth.At(x, 0) = 0.55f;
    const auto ownShare = [&](Coherence coherence, int32_t from, int32_t to) {
        SynthesisSettings settings = Settings();
        settings.model.farSeparation = kRepeat;
        settings.coherence = coherence;
        DepthImageRows rows(depth);
        const Stereogram picture = SynthesizeConstrained(rows, pattern, settings);
        int same = 0;
        for (int32_t x = from; x < to; ++x)
            same += picture.indexed.indices.At(x, 0) == pattern.indices.At(x % kRepeat, 0);
        return static_cast<double>(same) / (to - from);
    };
    EXPECT_EQ(ownShare(Coherence::kFixed, 0, 70), 1.0);
    EXPECT_LT(ownShare(Coherence::kFixed, 200, kRow), 0.5);
    EXPECT_EQ(ownShare(Coherence::kSteady, 200, kRow), 1.0);
    EXPECT_LT(ownShare(Coherence::kSteady, 0, 70), 0.5);
}

// With no depth of field every depth repeats at the far separation, and no surface
// can stand in front of another: each row repeats every 50 px, whatever the
// pattern shows.
TEST(ConstrainedSynthesis, NoDepthOfFieldRepeatsAtTheFarSeparation) {
    const image::Image<float> map = DepthMap(DepthCases()[3].depth);
    SynthesisSettings settings = Settings();
    settings.model = {.farSeparation = 50, .depthOfField = 0};
    DepthImageRows rows(map);
    const Stereogram picture = SynthesizeConstrained(rows, DistinctPattern(), settings);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x + 50 < kWidth; ++x)
            ASSERT_EQ(picture.indexed.indices.At(x, y), picture.indexed.indices.At(x + 50, y));
    EXPECT_EQ(picture.stats.hiddenFromOneEye, 0);
}

TEST(ConstrainedSynthesis, RefusesSettingsOutOfRange) {
    const image::IndexedImage pattern = DistinctPattern();
    const auto refuses = [&](const std::function<void(SynthesisSettings&)>& change,
                             const image::IndexedImage& from) {
        SynthesisSettings settings = Settings();
        change(settings);
        EXPECT_THROW(ConstrainedRowBuilder(kWidth, settings, from), std::invalid_argument);
    };
    for (int oversample : {0, 3, 16}) refuses([&](auto& s) { s.oversample = oversample; }, pattern);
    refuses([](auto& s) { s.model.depthOfField = 1.5; }, pattern);
    refuses([](auto& s) { s.model.depthOfField = -0.1; }, pattern);
    refuses([](auto& s) { s.model.farSeparation = 0; }, pattern);
    refuses([](auto& s) { s.model.farSeparation = std::nan(""); }, pattern);
    refuses([](auto&) {}, image::IndexedImage{});
    EXPECT_NO_THROW(ConstrainedRowBuilder(kWidth, Settings(), pattern));
}

// The left pixel is the one under x + 1/2 - s/2; the right one lies round(s) on.
TEST(SeparationTable, ReachRoundsTheSpanAndPlacesItUnderTheLeftLine) {
    struct Case {
        double separation;
        int32_t left, right;
    };
    for (const Case& c : {Case{3, 1, 2}, Case{100.4, 50, 50}, Case{100.6, 50, 51},
                          Case{101.2, 51, 50}, Case{1, 0, 1}}) {
        EXPECT_EQ(ReachOf(c.separation).left, c.left) << c.separation;
        EXPECT_EQ(ReachOf(c.separation).right, c.right) << c.separation;
    }
}

// On and about the half pixels where the rounding turns, and on whole ones, the
// reach is the one ceil(s/2 - 1/2) and floor(s + 1/2) give.
TEST(SeparationTable, ReachRoundsAsCeilingAndFloorDo) {
    for (int quarter = 0; quarter <= 4 * 600; ++quarter) {
        const double at = quarter / 4.0;
        for (const double s : {std::nextafter(at, -1.0), at, std::nextafter(at, 1e9)}) {
            if (s < 0) continue;
            const auto left = static_cast<int32_t>(std::ceil(s / 2 - 0.5));
            const auto span = static_cast<int32_t>(std::floor(s + 0.5));
            ASSERT_EQ(ReachOf(s).left, left) << s;
            ASSERT_EQ(ReachOf(s).right, span - left) << s;
        }
    }
}

// A row built N = 4 or 8 times wider links no point across a span that ends within
// a quarter of a pixel of the half past a whole separation; such spans go to the
// quarter or three quarters on the separation's side of the half, the others stay
// round(N s). The left reach is the wider row's own at every N.
TEST(SeparationTable, OversampledSpansEndOffTheHalfPixel) {
    const ViewingModel model{.farSeparation = 60, .depthOfField = 1.0 / 3};
    for (int n : {4, 8}) {
        const SeparationTable table(model, n);
        for (int level = 0; level < SeparationTable::kLevels; level += 7) {
            const double z = static_cast<double>(level) / (SeparationTable::kLevels - 1);
            const double points = n * model.Separation(z);
            const double past = points / n - std::floor(points / n);  // of a pixel
            double expected = std::floor(points + 0.5);
            const double expectedPast = expected / n - std::floor(expected / n);
            if (std::abs(expectedPast - 0.5) < 0.25)
                expected = n * std::floor(points / n) + (past < 0.5 ? n / 4 : 3 * n / 4);
            const LinkReach reach = table.Levels()[level];
            ASSERT_EQ(reach.left + reach.right, expected) << "N = " << n << ", z = " << z;
            ASSERT_EQ(reach.left, ReachOf(points).left) << "N = " << n << ", z = " << z;
        }
    }
}

// Depths outside 0..1, NaN among them, are held to the nearest end rather than
// read past the separation table.
TEST(SeparationTable, DepthsOutOfRangeFindTheEnds) {
    const SeparationTable table({.farSeparation = 60, .depthOfField = 1.0 / 3}, 1);
    EXPECT_EQ(SeparationTable::Level(std::nanf("")), 0);
    EXPECT_EQ(SeparationTable::Level(-3.0f), 0);
    EXPECT_EQ(SeparationTable::Level(7.0f), SeparationTable::kLevels - 1);
    // 60 px at the far plane: 30 each way; 48 px at the near one: 24 each way.
    EXPECT_EQ(table.Reach(std::nanf("")).left, 30);
    EXPECT_EQ(table.Reach(2.0f).right, 24);
}

// A chain takes one of its members' own colours: the leftmost's, or the one most
// members show. Chains {0, 1, 2, 5} (0 and 1 under 2, 2 under 5), {3, 4} and {6}.
TEST(ChainColours, CoherenceRulePicksTheMember) {
    const std::vector<int32_t> same = {2, 2, 5, 4, 4, 5, 6};
    const std::vector<uint8_t> own = {7, 9, 9, 3, 4, 9, 8};
    std::vector<int32_t> vote(same.size());
    std::vector<uint8_t> colour(same.size());
    ColourChains(same.data(), own.data(), {}, 7, Coherence::kFixed, vote.data(), colour.data());
    EXPECT_EQ(colour, (std::vector<uint8_t>{7, 7, 7, 3, 3, 7, 8}));
    ColourChains(same.data(), own.data(), {}, 7, Coherence::kSteady, vote.data(), colour.data());
    EXPECT_EQ(colour, (std::vector<uint8_t>{9, 9, 9, colour[4], colour[4], 9, 8}));
    EXPECT_TRUE(colour[4] == 3 || colour[4] == 4);
}

// A surface of separation 3 up to pixel 4, a step, then one of separation 5; a
// point only one eye sees at pixel 7 (of separation 3), and 2 linked with 9. The
// pixels elsewhere in the pattern are the own ones plus 100. Worked by hand: 0..2
// have nothing to their left and show the pattern; 3 and 4 repeat 0 and 1, on
// their own surface; 5, 6 and 8 would copy across the step from a depth 2 px off
// and show a pixel from elsewhere instead; 7 repeats 4 at its point's separation;
// 9 takes its chain's colour, 2's.
TEST(ChainColours, ContinuedPixelsRepeatTheirOwnSurfaceOnly) {
    std::vector<int32_t> same(10);
    std::iota(same.begin(), same.end(), 0);
    same[2] = 9;
    const std::vector<uint8_t> own = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    std::vector<uint8_t> elsewhere = own;
    for (uint8_t& e : elsewhere) e += 100;
    const std::vector<int32_t> ownSpan = {3, 3, 3, 3, 3, 5, 5, 5, 5, 5};
    std::vector<int32_t> span = ownSpan;
    span[7] = -3;
    const std::vector<int32_t> steps = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::vector<int32_t> scratch(10);
    std::vector<uint8_t> colour(10);
    ColourChains(same.data(), own.data(),
                 {span.data(), ownSpan.data(), steps.data(), ownSpan.data(), elsewhere.data()}, 10,
                 Coherence::kContinued, scratch.data(), colour.data());
    EXPECT_EQ(colour, (std::vector<uint8_t>{10, 11, 12, 10, 11, 115, 116, 11, 118, 12}));
    // A pattern 5 points wide repeats at the second surface's separation, so its own
    // pixels continue that surface: 5, 6 and 8 show them.
    SurfaceRow fitting{span.data(), ownSpan.data(), steps.data(), ownSpan.data(), elsewhere.data()};
    fitting.patternSpan = 5;
    ColourChains(same.data(), own.data(), fitting, 10, Coherence::kContinued, scratch.data(),
                 colour.data());
    EXPECT_EQ(colour, (std::vector<uint8_t>{10, 11, 12, 10, 11, 15, 16, 11, 18, 12}));
}

// Far surfaces of separation 7 at 0..5 and 10..15 around a band of separation 2 at
// 6..9, and points only one eye sees at 12 and 14, of separation 7. The pixels
// elsewhere in the pattern are the own ones plus 100. Worked by hand: 0..5 have
// nothing to their left; 6 and 7 would copy across the step and show pixels from
// elsewhere, 8 and 9 repeat them; 10 and 11 repeat 3 and 4, where the eyes see the
// same depth; 12 repeats 5 on its own far surface; 13 and 15 would copy from the
// band. 14 would copy 7: with the band nearer (separation 2 with eyes looking past
// the picture) it shows a pixel from elsewhere, not a ghost of the band; crossed,
// the band lies behind and 14 repeats it as its point's link would.
// Then the eyes see the band at pixel 3 (shown 2 where the depth map says 7), as
// past a wide near shape: 10 no longer repeats 3 but shows a pixel from elsewhere.
// With random dots, whose own pixels repeat nothing, 10 and 11 take their own
// dots rather than copy across the band.
TEST(ChainColours, FreePixelsCopyOnlyTheSurfaceTheEyesSeeThere) {
    std::vector<int32_t> same(16);
    std::iota(same.begin(), same.end(), 0);
    std::vector<uint8_t> own(16);
    std::iota(own.begin(), own.end(), uint8_t{10});
    std::vector<uint8_t> elsewhere = own;
    for (uint8_t& e : elsewhere) e += 100;
    const std::vector<int32_t> ownSpan = {7, 7, 7, 7, 7, 7, 2, 2, 2, 2, 7, 7, 7, 7, 7, 7};
    std::vector<int32_t> span = ownSpan;
    span[12] = span[14] = -7;
    const std::vector<int32_t> steps = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    std::vector<int32_t> scratch(16);
    std::vector<uint8_t> colour(16);
    for (const bool crossEyed : {false, true}) {
        ColourChains(same.data(), own.data(),
                     {span.data(), ownSpan.data(), steps.data(), ownSpan.data(), elsewhere.data(),
                      1, crossEyed},
                     16, Coherence::kContinued, scratch.data(), colour.data());
        const uint8_t fourteen = crossEyed ? 117 : 124;
        EXPECT_EQ(colour, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 116, 117, 116, 117, 13, 14,
                                                15, 123, fourteen, 125}))
            << "crossed eyes: " << crossEyed;
    }
    std::vector<int32_t> shown = ownSpan;
    shown[3] = 2;
    ColourChains(same.data(), own.data(),
                 {span.data(), ownSpan.data(), steps.data(), shown.data(), elsewhere.data()}, 16,
                 Coherence::kContinued, scratch.data(), colour.data());
    EXPECT_EQ(colour[10], 120);
    EXPECT_EQ(colour[11], 14);
    ColourChains(
        same.data(), own.data(),
        {span.data(), ownSpan.data(), steps.data(), ownSpan.data(), own.data(), 1, false, 16}, 16,
        Coherence::kContinued, scratch.data(), colour.data());
    EXPECT_EQ(colour[10], 20);
    EXPECT_EQ(colour[11], 21);
}

}  // namespace
}  // namespace molvex::stereo
