// molvex-animate across its frames, through the built binary: how much changes from
// one frame to the next under each coherence mode, and one frame against the
// constraints its depth sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image/picture_writers.h"
#include "stereo/scenes.h"
#include "tests/animate_test_support.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using test::Frame;
using test::ReadIndexed;
using test::RunAnimate;
using test::With;

// The share of pixels that differ between each frame and the next, over a folder.
double ChangedShare(const std::string& folder, int frames) {
    int64_t changed = 0, pixels = 0;
    Frame previous = ReadIndexed(folder + "/f0000.png");
    for (int n = 1; n < frames; ++n) {
        const Frame next = ReadIndexed(folder + "/f000" + std::to_string(n) + ".png");
        for (size_t i = 0; i < next.indices.size(); ++i)
            changed += next.indices[i] != previous.indices[i];
        pixels += static_cast<int64_t>(next.indices.size());
        previous = next;
    }
    return static_cast<double>(changed) / static_cast<double>(pixels);
}

// A ball moving through the picture: steady keeps the background's pattern where
// fixed lets the ball drag it along each row behind it, and fresh dots change about
// half of everything (two colours drawn anew).
TEST(MolvexAnimate, SteadyChangesFewerPixelsThanFixedAndFreshMost) {
    test::TempFolder folder;
    const std::vector<std::string> sphere = {"--scene=sphere", "--count=8", "--size=240x160",
                                             "dots:2"};
    double share[3] = {};
    const char* modes[3] = {"steady", "fixed", "fresh"};
    for (int m = 0; m < 3; ++m) {
        const std::string out = std::string(modes[m]) + "/";
        ASSERT_EQ(
            RunAnimate(With({"--coherence=" + std::string(modes[m])}, With(sphere, {out}))).status,
            0);
        share[m] = ChangedShare(modes[m], 8);
    }
    EXPECT_LT(share[0], share[1]) << "steady " << share[0] << ", fixed " << share[1];
    EXPECT_LT(share[1], share[2]) << "fixed " << share[1] << ", fresh " << share[2];
    EXPECT_GT(share[2], 0.4);
    std::printf("changed between frames: steady %.4f, fixed %.4f, fresh %.4f\n", share[0], share[1],
                share[2]);
}

// Frame 3 of a bouncing ball against the constraints worked out from the scene's
// geometry alone: eyes 2R apart, centred over each point, as far in front of the
// picture as the picture is in front of the far plane (D); a point at depth z stands
// mu z D in front of the far plane. Where both eyes see a point, the two pixels one
// separation apart, centred on it, show one colour; a pixel no such link reaches
// shows the pattern's own pixel, as does every pixel of a row of far plane alone.
// The pattern gives every column its own index, so
// a wrong link cannot match by chance. Points within rounding of a pixel edge or a
// line of sight are left out.
TEST(MolvexAnimate, FrameHoldsItsConstraints) {
    test::TempFolder folder;
    constexpr int kRepeat = 60, kWidth = 240, kHeight = 120;
    image::IndexedImage pattern;
    pattern.indices = image::Image<uint8_t>(kRepeat, kRepeat);
    for (int y = 0; y < kRepeat; ++y)
        for (int x = 0; x < kRepeat; ++x)
            pattern.indices.At(x, y) = static_cast<uint8_t>((x + 7 * y) % kRepeat);
    pattern.palette.count = kRepeat;
    for (int i = 0; i < kRepeat; ++i)
        pattern.palette.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(4 * i), 9, 9};
    image::WritePng("columns.png", pattern);
    ASSERT_EQ(RunAnimate({"--scene=sphere", "--count=8", "--size=240x120", "--range=3-3",
                          "--coherence=fixed", "columns.png", "out/"})
                  .status,
              0);
    const Frame frame = ReadIndexed("out/f0003.png");
    const image::Image<float> depth = stereo::DrawSphere(kWidth, kHeight, 3 / 8.0);
    const double mu = 1.0 / 3, distance = 1000, eyes = 2.0 * kRepeat;
    int64_t links = 0, alone = 0;
    for (int y = 0; y < kHeight; ++y) {
        std::vector<int> reached(kWidth, 0);  // 1 linked, -1 unsure
        for (int x = 0; x < kWidth; ++x) {
            const double z = depth.At(x, y);
            const double s = 2 * kRepeat * (1 - mu * z) / (2 - mu * z);
            const double leftEdge = x + 0.5 - s / 2;
            const int left = static_cast<int>(std::floor(leftEdge));
            const int right = left + static_cast<int>(std::lround(s));
            if (left < 0 || right >= kWidth) continue;
            bool unsure = std::abs(leftEdge - std::round(leftEdge)) < 1e-3 ||
                          std::abs(s - std::floor(s) - 0.5) < 1e-3;
            bool seen = true;
            const double height = mu * z * distance;
            for (int t = 1; t < kWidth; ++t) {
                const double sight = height + (2 * distance - height) * t / (eyes / 2);
                for (const int side : {x - t, x + t}) {
                    if (side < 0 || side >= kWidth) continue;
                    const double over = mu * depth.At(side, y) * distance - sight;
                    unsure = unsure || std::abs(over) < 1e-2;
                    seen = seen && over <= 0;
                }
            }
            for (const int end : {left, right}) {
                if (unsure)
                    reached[static_cast<size_t>(end)] = -1;
                else if (seen && reached[static_cast<size_t>(end)] == 0)
                    reached[static_cast<size_t>(end)] = 1;
            }
            if (unsure || !seen) continue;
            ++links;
            ASSERT_EQ(frame.At(left, y), frame.At(right, y)) << "row " << y << " x " << x;
        }
        // Pixels no link reaches, and every pixel of a row the ball leaves alone (its
        // chains all run at the pattern's own period), show their own pattern pixel.
        const bool farRow =
            std::all_of(depth.Row(y), depth.Row(y) + kWidth, [](float z) { return z == 0; });
        for (int x = 0; x < kWidth; ++x) {
            if (reached[static_cast<size_t>(x)] != 0 && !farRow) continue;
            ++alone;
            ASSERT_EQ(frame.At(x, y), pattern.indices.At(x % kRepeat, y % kRepeat))
                << "row " << y << " x " << x;
        }
    }
    EXPECT_GT(links, kWidth * kHeight / 2);
    EXPECT_GT(alone, kWidth * 40);
}

}  // namespace
}  // namespace molvex
