// Fresh dots through the built molvex-animate: every frame of a still depth map gets
// dots of its own, however many frames there are, and a slice of the sequence made
// alone is byte for byte those frames of the whole.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/animate_test_support.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using test::RunAnimate;
using test::Slurp;
using test::ToolRun;

constexpr int kFrames = 20;

std::string FrameName(const std::string& folder, int frame) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.png", frame);
    return folder + "/" + name;
}

TEST(FreshDots, EveryFrameHasItsOwnDotsAndASliceMatchesTheWhole) {
    test::TempFolder folder;
    // The same depth in every frame, a raised square: only the dots can tell frames
    // apart.
    test::PngFixture depth = test::MakePng(120, 40);
    for (int y = 0; y < depth.height; ++y) {
        for (int x = 0; x < depth.width; ++x)
            depth.samples.push_back(x > 40 && x < 80 && y > 10 && y < 30 ? 200 : 0);
    }
    std::filesystem::create_directory("depth");
    for (int frame = 0; frame < kFrames; ++frame)
        test::WriteFileBytes(FrameName("depth", frame), test::EncodePng(depth));

    const std::vector<std::string> common = {"--coherence=fresh", "--repeat=30", "dots:8",
                                             "depth/f%04d.png",
                                             "--count=" + std::to_string(kFrames)};
    ToolRun run = RunAnimate(test::With(common, {"--threads=3", "whole/"}));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        frames.push_back(Slurp(FrameName("whole", frame)));
        ASSERT_FALSE(frames.back().empty()) << "frame " << frame;
    }
    for (int a = 0; a < kFrames; ++a) {
        for (int b = a + 1; b < kFrames; ++b)
            EXPECT_NE(frames[a], frames[b]) << "frames " << a << " and " << b << " share dots";
    }

    // Frames 9 to 17 alone, on one thread: numbered and drawn as in the whole.
    run = RunAnimate(test::With(common, {"--range=9-17", "--threads=1", "slice/"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::Entries("slice").size(), 9u);
    for (int frame = 9; frame <= 17; ++frame)
        EXPECT_TRUE(Slurp(FrameName("slice", frame)) == frames[frame]) << "frame " << frame;
}

}  // namespace
}  // namespace molvex
