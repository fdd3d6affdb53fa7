// Depth drawn a stripe at a time and read as rows: the stripes drawn ahead stay
// within their bound, rewound they are read again from the top, a stripe that fails
// is reported at its rows, and a stereogram
// built from a scene's stripes on several threads is the one built from its whole
// frame.

#include "stereo/depth_stripes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "stereo/constrained_synthesis.h"
#include "stereo/random_dots.h"
#include "stereo/scenes.h"

namespace molvex {
namespace {

// Stripes of 4 rows of 3 depths, each depth its row number; counts the stripes drawn.
stereo::DepthStripes CountedStripes(int32_t height, std::atomic<int>& drawn, int32_t failing = -1) {
    return {3, height, 4, [&drawn, failing](int32_t first, int32_t count, float* depth) {
                ++drawn;
                if (first / 4 == failing) throw std::runtime_error("stripe failed");
                for (int32_t k = 0; k < count; ++k)
                    for (int32_t x = 0; x < 3; ++x)
                        depth[3 * k + x] = static_cast<float>(first + k);
            }};
}

TEST(DepthStripes, DrawnAheadNoFurtherThanTheirRing) {
    std::atomic<int> drawn{0};
    stereo::StripedDepthRows rows(CountedStripes(30, drawn), 3);
    std::vector<std::thread> helpers;
    for (int k = 0; k < 4; ++k)
        helpers.emplace_back([&] {
            for (int i = 0; i < 5; ++i) rows.DrawAhead();
        });
    for (std::thread& helper : helpers) helper.join();
    EXPECT_EQ(drawn, 3) << "three stripes fill the ring before any row is read";
    float z[3];
    for (int32_t y = 0; y < 4; ++y) {
        rows.Read(z);
        EXPECT_EQ(z[0], static_cast<float>(y));
    }
    rows.DrawAhead();
    rows.DrawAhead();
    EXPECT_EQ(drawn, 4) << "a stripe read makes room for one more";
    // The rest in order, the last stripe short (rows 28 and 29).
    for (int32_t y = 4; y < 30; ++y) {
        rows.Read(z);
        EXPECT_EQ(z[2], static_cast<float>(y));
    }
    EXPECT_EQ(drawn, 8);
    EXPECT_THROW(rows.Read(z), std::logic_error);
}

TEST(DepthStripes, RewoundAreReadAgainFromTheTop) {
    for (const int32_t read : {0, 5, 30}) {
        std::atomic<int> drawn{0};
        stereo::StripedDepthRows rows(CountedStripes(30, drawn), 3);
        float z[3];
        for (int32_t y = 0; y < read; ++y) rows.Read(z);
        rows.DrawAhead();
        rows.Rewind();
        for (int32_t y = 0; y < 30; ++y) {
            rows.Read(z);
            ASSERT_EQ(z[1], static_cast<float>(y)) << "rewound after " << read;
        }
    }
}

TEST(DepthStripes, FailureComesWithTheFailedStripesRows) {
    std::atomic<int> drawn{0};
    stereo::StripedDepthRows rows(CountedStripes(20, drawn, 2), 4);
    for (int i = 0; i < 4; ++i) rows.DrawAhead();  // stripe 2 fails here, quietly
    float z[3];
    for (int32_t y = 0; y < 8; ++y) {
        rows.Read(z);
        EXPECT_EQ(z[1], static_cast<float>(y));
    }
    EXPECT_THROW(rows.Read(z), std::runtime_error);
}

// A stripe that fails beyond the one the reader waits for, still being drawn on
// another thread, leaves that one to be read first.
TEST(DepthStripes, FailureBeyondTheStripeBeingDrawnWaitsItsTurn) {
    std::atomic<bool> begun{false}, failed{false};
    stereo::StripedDepthRows rows(
        {1, 8, 2,
         [&](int32_t first, int32_t count, float* depth) {
             if (first == 4) {
                 failed = true;
                 throw std::runtime_error("stripe 2 failed");
             }
             if (first == 2) {
                 begun = true;
                 while (!failed) std::this_thread::yield();
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
             }
             for (int32_t k = 0; k < count; ++k) depth[k] = static_cast<float>(first + k);
         }},
        4);
    rows.DrawAhead();                             // stripe 0
    std::thread slow([&] { rows.DrawAhead(); });  // stripe 1, done a while after stripe 2 fails
    while (!begun) std::this_thread::yield();
    rows.DrawAhead();  // stripe 2
    ASSERT_TRUE(failed);
    float z = -1;
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_NO_THROW(rows.Read(&z)) << y;
        EXPECT_EQ(z, static_cast<float>(y));
    }
    EXPECT_THROW(rows.Read(&z), std::runtime_error);
    slow.join();
}

// 420 x 340 on four threads: the synthesis's workers draw the stripes as they go.
TEST(DepthStripes, SceneStereogramIsTheWholeFramesOnEveryThreadCount) {
    const image::IndexedImage dots = stereo::RandomDots(8, 100, 340, 3);
    for (const stereo::SceneKind kind :
         {stereo::SceneKind::kTorus, stereo::SceneKind::kText, stereo::SceneKind::kSphere}) {
        const stereo::Scene scene{kind, 420, 340, 6, "HI", "", {}};
        stereo::SynthesisSettings settings;
        settings.model.farSeparation = 100;
        settings.threads = 1;
        const image::Image<float> whole = stereo::DrawSceneFrame(scene, 2);
        stereo::DepthImageRows wholeRows(whole);
        const stereo::Stereogram expected =
            stereo::SynthesizeConstrained(wholeRows, dots, settings);
        settings.threads = 4;
        const std::unique_ptr<stereo::DepthRows> striped = stereo::SceneFrameRows(scene, 2, 4);
        const stereo::Stereogram made = stereo::SynthesizeConstrained(*striped, dots, settings);
        EXPECT_EQ(made.indexed.indices, expected.indexed.indices) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace molvex
