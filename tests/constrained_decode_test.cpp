// The constrained synthesis read back by the decoder: on smooth surfaces nearly every
// pixel away from the margins must decode to the separation the viewing model gives
// its depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "stereo/constrained_synthesis.h"
#include "stereo/decoder.h"
#include "stereo/random_dots.h"

namespace molvex::stereo {
namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 320;
constexpr double kFar = 80;

image::Image<float> DepthMap(const std::function<double(double x, double y)>& depth) {
    image::Image<float> map(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) map.At(x, y) = static_cast<float>(depth(x, y));
    return map;
}

struct SmoothCase {
    std::string name;
    std::function<double(double x, double y)> depth;
    int oversample;
    double closeShare;
};

void PrintTo(const SmoothCase& c, std::ostream* out) {
    *out << c.name;
}

double Ramp(double x, double) {
    return std::clamp((x - kFar) / (kWidth - 2 * kFar), 0.0, 1.0);
}

// A cap of a sphere, cut where its surface stands at 60 degrees to the picture, so the
// depth has no step and no infinite slope at its rim.
double Sphere(double x, double y) {
    const double dx = (x - kWidth / 2.0) / 170, dy = (y - kHeight / 2.0) / 170;
    return std::max(0.0, std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy)) - 0.5) / 0.5;
}

image::RgbImage Colours(const image::IndexedImage& picture) {
    image::RgbImage colours(picture.indices.Width(), picture.indices.Height());
    for (size_t i = 0; i < colours.Pixels().size(); ++i)
        colours.Pixels()[i] = picture.palette.colours[picture.indices.Pixels()[i]];
    return colours;
}

class DecodeOwnOutput : public testing::TestWithParam<SmoothCase> {};

TEST_P(DecodeOwnOutput, NearlyEveryPixelHasItsSeparation) {
    const image::Image<float> depth = DepthMap(GetParam().depth);
    SynthesisSettings settings;
    settings.model = {.farSeparation = kFar, .depthOfField = 1.0 / 3};
    settings.oversample = GetParam().oversample;
    DepthImageRows rows(depth);
    const Stereogram picture =
        SynthesizeConstrained(rows, RandomDots(16, kWidth, kHeight, 5), settings);
    const image::RgbImage colours =
        settings.oversample == 1 ? Colours(picture.indexed) : picture.colour;

    DecodeOptions options;
    options.minSeparation = settings.model.NearSeparation() - 2;
    options.maxSeparation = kFar + 2;
    const DecodedDepth decoded = DecodeStereogram(colours, options);
    int64_t close = 0, counted = 0;
    for (int32_t y = 4; y < kHeight - 4; ++y) {
        for (int32_t x = static_cast<int32_t>(kFar); x < kWidth - kFar; ++x) {
            const double intended = settings.model.Separation(depth.At(x, y));
            const float found = decoded.separation.At(x, y);
            ++counted;
            if (!std::isnan(found) && std::abs(found - intended) <= 1) ++close;
        }
    }
    EXPECT_GE(static_cast<double>(close) / counted, GetParam().closeShare);
}

// Oversampled pixels blend the colours of neighbouring chains, and a pixel's partner
// sits a fraction of a pixel off its own blend, so fewer matches are clear. Where
// rounding leaves a point unlinked, its colour now repeats the one a separation to
// its left rather than the pattern's own, which costs the oversampled sphere a
// little here (97.7%, from above 98%) and wins much on thin shapes.
INSTANTIATE_TEST_SUITE_P(SmoothMaps, DecodeOwnOutput,
                         testing::Values(SmoothCase{"ramp", Ramp, 1, 0.99},
                                         SmoothCase{"sphere", Sphere, 1, 0.99},
                                         SmoothCase{"ramp_oversampled", Ramp, 4, 0.98},
                                         SmoothCase{"sphere_oversampled", Sphere, 4, 0.975}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace molvex::stereo
