// molvex-decode on pictures whose depth range is easy to get wrong: a thin shape that
// covers a small share of the picture, stacked letters whose edges repeat at echoes of
// the true separations, and stereograms made by another program, through JPEG, scaled
// and with grain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "tests/grey_png.h"
#include "tests/hand_made_stereograms.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

using test::RunBuilt;
using test::ToolRun;

ToolRun Decode(const std::vector<std::string>& arguments) {
    return RunBuilt("molvex-decode", arguments);
}

// Hides with molvex-hide (its arguments, then st.png) and decodes st.png into
// depth.png: the line molvex-decode printed on standard error, or what failed.
std::string HiddenAndDecoded(std::vector<std::string> hideArguments) {
    hideArguments.push_back("st.png");
    const ToolRun hide = RunBuilt("molvex-hide", hideArguments);
    if (hide.status != 0) return "molvex-hide failed: " + hide.err;
    const ToolRun run = Decode({"st.png", "depth.png"});
    if (run.status != 0) return "molvex-decode failed: " + run.err;
    return run.err;
}

// molvex-hide's far plane at its default repeat, and its near plane at 102.4 px.
const std::regex kWallAndNearPlanes(R"(^far separation 128\.\d px, near 10[123]\.\d px)");

// A thin pole in front of a wall, a small share of the picture: molvex-hide draws the
// pole at 102.4 px, and the wall, seen around it by both eyes, repeats across it at
// 128 px as well. The pole must come out nearer than the wall, and the range must
// reach it, however little of the picture it covers.
TEST(MolvexDecode, ThinPoleDecodesNearerThanTheWall) {
    const test::TempFolder folder;
    constexpr int32_t kPoleWidth = 12, kPoleLeft = 394;
    image::GreyImage map(800, 400, 0);
    for (int32_t y = 0; y < map.Height(); ++y) {
        for (int32_t x = kPoleLeft; x < kPoleLeft + kPoleWidth; ++x) map.At(x, y) = 255;
    }
    image::WritePng("pole.png", map);
    for (const std::string pattern : {"dots:16", "texture.png"}) {
        SCOPED_TRACE(pattern);
        if (pattern == "texture.png") {
            image::WritePng(pattern, test::SmoothNoise(128, 128, 9));
        }
        const std::string printed = HiddenAndDecoded({"--seed=3", "pole.png", pattern});
        ASSERT_TRUE(std::regex_search(printed, kWallAndNearPlanes)) << printed;
        const image::GreyImage depth = test::ReadGreyPng("depth.png");
        int64_t poleNearer = 0;
        for (int32_t y = 0; y < depth.Height(); ++y) {
            // Two columns in from either edge of the pole, and the wall 40 px away.
            for (int32_t x = kPoleLeft + 2; x < kPoleLeft + kPoleWidth - 2; ++x) {
                if (depth.At(x, y) >= 200 && depth.At(x - 40, y) <= 30) ++poleNearer;
            }
        }
        EXPECT_GE(poleNearer, 8 * depth.Height() * 8 / 10);
    }
}

// Three rows of blocky letters at three depths, as stacked text in relief. Beside
// each letter's edges the picture repeats along chains of partners (one at 128 px,
// its partner's at 128 and back at 102.4) at 154 px and 77 px, over more than a
// hundredth of the picture at --oversample=4; those echoes must not pass for the far
// or near plane.
TEST(MolvexDecode, StackedLettersKeepTheirRange) {
    const test::TempFolder folder;
    image::GreyImage map(1000, 500, 0);
    const auto letter = [&](int32_t left, int32_t top, uint8_t grey, int kind) {
        for (int32_t dy = 0; dy < 100; ++dy) {
            for (int32_t dx = 0; dx < 70; ++dx) {
                const bool frame = dx < 18 || dx >= 52 || dy < 18 || dy >= 82;
                const bool ef = dx < 18 || dy < 18 || (dy >= 41 && dy < 59);
                const bool tee = dy < 18 || (dx >= 26 && dx < 44);
                if (kind == 0 ? frame : kind == 1 ? ef : tee) map.At(left + dx, top + dy) = grey;
            }
        }
    };
    for (int k = 0; k < 6; ++k) {
        letter(60 + 90 * k, 60, 102, k % 3);
        letter(140 + 90 * k, 200, 178, (k + 1) % 3);
        letter(220 + 90 * k, 340, 255, (k + 2) % 3);
    }
    image::WritePng("letters.png", map);
    ASSERT_EQ(RunBuilt("make_sample", {"."}).status, 0);
    for (const std::string oversample : {"1", "4"}) {
        SCOPED_TRACE(oversample);
        const std::string printed =
            HiddenAndDecoded({"--seed=1", "--oversample=" + oversample, "letters.png", "PT1.BMP"});
        EXPECT_TRUE(std::regex_search(printed, kWallAndNearPlanes)) << printed;
    }
}

// Stereograms of a shallow smiley made with pamstereogram (far 105 px, near 95 px at
// full depth, the smiley's eyes at 98 px): with a picture pattern, its random
// dots, a texture, JPEG files of the first at quality 75 and 90 and of the dots at 75,
// and a copy scaled to 75%; and the picture-pattern one with grain added here (normal
// noise of 12 levels a channel), which matches strictly in too few pixels to pass for a
// stereogram. tests/fixtures/stereograms/depth-smiley.png is the map.
TEST(MolvexDecode, ReadsStereogramsOfOtherPrograms) {
    const test::TempFolder folder;
    const fs::path fixtures = fs::path(MOLVEX_SOURCE_DIR) / "tests" / "fixtures" / "stereograms";
    struct Fixture {
        std::string file;
        double far;
        // Share of the map's pixels decoded within 5% of its range (0.3 px of
        // separation); compression costs the most.
        double leastClose;
    };
    image::RgbImage grainy = image::ReadRgbImage((fixtures / "stereogram-patfile.png").string());
    std::mt19937 random(5);
    std::normal_distribution<double> grain(0, 12);
    for (image::Rgb8& pixel : grainy.Pixels()) {
        for (uint8_t* channel : {&pixel.r, &pixel.g, &pixel.b}) {
            *channel = static_cast<uint8_t>(std::clamp(*channel + grain(random) + 0.5, 0.0, 255.0));
        }
    }
    image::WritePng("grainy.png", grainy);
    const Fixture fixtures_[] = {
        {"grainy.png", 105, 0.62},
        {"stereogram-patfile.png", 105, 0.94},
        {"stereogram-dots.png", 105, 0.96},
        {"stereogram-texfile.png", 105, 0.895},
        {"stereogram-patfile-q75.jpg", 105, 0.74},
        {"stereogram-patfile-q90.jpg", 105, 0.85},
        {"stereogram-dots-q75.jpg", 105, 0.94},
        {"stereogram-patfile-scaled-75.png", 78.75, 0},
    };
    image::PictureReader mapReader((fixtures / "depth-smiley.png").string());
    test::DepthMap smiley(mapReader.Info().width, mapReader.Info().height);
    std::vector<uint16_t> row(3 * static_cast<size_t>(smiley.Width()));
    for (int32_t y = 0; y < smiley.Height(); ++y) {
        mapReader.ReadRow(row.data());
        for (int32_t x = 0; x < smiley.Width(); ++x) smiley.At(x, y) = row[3 * x] / 65535.0f;
    }
    for (const Fixture& f : fixtures_) {
        SCOPED_TRACE(f.file);
        const fs::path file = fs::exists(f.file) ? fs::path(f.file) : fixtures / f.file;
        const ToolRun run = Decode({file.string(), "depth.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        double far = 0, near = 0;
        ASSERT_EQ(std::sscanf(run.err.c_str(), "far separation %lf px, near %lf", &far, &near), 2)
            << run.err;
        EXPECT_NEAR(far, f.far, 1.0);
        EXPECT_NEAR(near, f.far * 98 / 105, 1.0);
        if (f.leastClose == 0) continue;
        const test::Agreement agreement =
            test::CompareDepth(test::ReadGreyPng("depth.png"), smiley, 105);
        EXPECT_GT(agreement.slope, 0);
        EXPECT_GE(agreement.closeShare, f.leastClose);
    }
}

}  // namespace
}  // namespace molvex
